// Writes each argument after the first (the output file) to that file, one per line.
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr)
        return 3;
    for (int i = 2; i < argc; ++i)
        std::fprintf(out, "%s\n", argv[i]);
    std::fclose(out);
    return argc - 2;
}
