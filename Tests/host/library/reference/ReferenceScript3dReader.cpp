// The decoder as it was before it read lines in place; only its namespace differs.
#include "ReferenceScript3dReader.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace HostSim::reference {

namespace {

// One number as strtod reads it (blanks first, a sign, hexadecimal, overflow to infinity), by the
// locale-free from_chars where that reads the same and strtod only where it would not.
double number_at(const char* p, const char* last, const char** end) {
    const char* q = p;
    while (*q == ' ' || *q == '\t' || *q == '\n' || *q == '\r' || *q == '\v' || *q == '\f')
        ++q;
    if (*q != '+') {
        double value = 0.0;
        const auto r = std::from_chars(q, last, value);
        if (r.ec == std::errc() && *r.ptr != 'x' && *r.ptr != 'X') {
            *end = r.ptr;
            return value;
        }
    }
    char* stop = nullptr;
    const double value = std::strtod(p, &stop);
    *end = stop;
    return value;
}

std::vector<double> numbers(const std::string& args) {
    std::vector<double> out;
    const char* p = args.c_str();
    const char* const last = p + args.size();
    while (*p != '\0') {
        const char* end = nullptr;
        out.push_back(number_at(p, last, &end));
        const char* comma =
            static_cast<const char*>(std::memchr(end, ',', static_cast<std::size_t>(last - end)));
        if (comma == nullptr)
            break;
        p = comma + 1;
    }
    return out;
}

// Whether a word of a line (between blanks, tabs and commas) reads whole as a number that is
// not finite ("nan", "-inf", "infinity", "1e999" ...), which no GDL script can hold. Only a word
// with one of a few letters can: a plain run of digits, signs and points is a finite number or none.
bool holds_non_finite(const std::string& line) {
    const char* p = line.c_str();
    const char* const end = p + line.size();
    std::string item;
    while (p < end) {
        const char* q = p;
        bool letter = false;
        while (q < end && *q != ' ' && *q != '\t' && *q != ',') {
            // Only these letters can make a number that is not finite: nan, inf, an exponent
            // that overflows, hexadecimal.
            switch (*q) {
            case 'e':
            case 'E':
            case 'n':
            case 'N':
            case 'i':
            case 'I':
            case 'x':
            case 'X':
            case 'p':
            case 'P':
                letter = true;
                break;
            default:
                break;
            }
            ++q;
        }
        if (letter || q - p > 300) {
            item.assign(p, q);
            char* stop = nullptr;
            const double value = std::strtod(item.c_str(), &stop);
            if (stop == item.c_str() + item.size() && !std::isfinite(value))
                return true;
        }
        p = q + 1;
    }
    return false;
}

struct Vertex {
    ScriptPoint p;
    double u = 0, v = 0;
};

struct Edge {
    int from = 0, to = 0;
    int status = 0;
    int polygons = 0; // PGON lines that name it
};

class Reader {
public:
    Script3dContent result;
    void line(const std::string& raw);

private:
    void problem(const std::string& what) {
        result.problems.push_back(what + " in line " + std::to_string(n_));
    }
    void polygon(const std::vector<double>& v);
    void check_edges();
    bool in_body_ = false;
    bool material_pending_ = false;
    ScriptBody body_;
    std::vector<Vertex> vertices_;
    std::vector<Edge> edges_;
    std::vector<ScriptPoint> vects_;
    int n_ = 0;
};

void Reader::polygon(const std::vector<double>& v) {
    if (v.size() != 6 || v[0] != 3 || v[2] != 0) {
        problem("PGON with other than three edges");
        return;
    }
    ScriptTriangle t;
    const int vect = static_cast<int>(v[1]);
    if (vect < 1 || vect > static_cast<int>(vects_.size()))
        problem("PGON names a missing VECT");
    else
        t.normal = vects_[static_cast<std::size_t>(vect - 1)];
    int starts[3], ends[3];
    for (int i = 0; i < 3; ++i) {
        const int e = static_cast<int>(v[static_cast<std::size_t>(3 + i)]);
        if (e == 0 || std::abs(e) > static_cast<int>(edges_.size())) {
            problem("PGON names a missing EDGE");
            return;
        }
        Edge& edge = edges_[static_cast<std::size_t>(std::abs(e) - 1)];
        ++edge.polygons;
        starts[i] = e > 0 ? edge.from : edge.to;
        ends[i] = e > 0 ? edge.to : edge.from;
    }
    for (int i = 0; i < 3; ++i) {
        if (ends[i] != starts[(i + 1) % 3])
            problem("PGON edges do not chain");
        if (starts[i] < 1 || starts[i] > static_cast<int>(vertices_.size())) {
            problem("EDGE names a missing vertex");
            return;
        }
        const Vertex& vx = vertices_[static_cast<std::size_t>(starts[i] - 1)];
        t.corners[static_cast<std::size_t>(i)] = vx.p;
        t.uv[static_cast<std::size_t>(i)] = {vx.u, vx.v};
    }
    body_.triangles.push_back(t);
}

// The edges of one numbering (up to "base" or "BODY"): each borders one or two polygons, and its
// status holds no bit but 2 (smooth).
void Reader::check_edges() {
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        const Edge& e = edges_[i];
        const std::string which = "EDGE " + std::to_string(i + 1);
        if (e.polygons > 2)
            problem(which + " borders " + std::to_string(e.polygons) + " polygons");
        if ((e.status & ~2) != 0)
            problem(which + " has status " + std::to_string(e.status));
    }
}

void Reader::line(const std::string& raw) {
    ++n_;
    if (holds_non_finite(raw))
        problem("number that is not finite");
    const auto space = raw.find(' ');
    const std::string word = raw.substr(0, space);
    const std::string args = space == std::string::npos ? std::string() : raw.substr(space + 1);
    if (raw.rfind("!! there were ", 0) == 0) {
        result.invalid_faces = std::atoi(raw.c_str() + 14);
        return;
    }
    if (material_pending_) {
        // The line after "DEFINE MATERIAL": its first three numbers are the colour.
        material_pending_ = false;
        const auto v = numbers(raw);
        if (v.size() >= 3)
            result.materials.back().colour = {v[0], v[1], v[2]};
        return;
    }
    if (const auto define = raw.find("DEFINE MATERIAL \""); define != std::string::npos) {
        const auto start = define + 17, close = raw.find('"', start);
        result.materials.push_back(
            {raw.substr(start, close == std::string::npos ? std::string::npos : close - start), {}});
        material_pending_ = true;
        return;
    }
    if (word == "material") {
        in_body_ = true;
        body_ = ScriptBody{args, {}};
        vertices_.clear();
        edges_.clear();
        vects_.clear();
        return;
    }
    if (!in_body_)
        return;
    if (word == "base") {
        // GDL numbers vertices, edges and normals from 1 again after "base".
        check_edges();
        vertices_.clear();
        edges_.clear();
        vects_.clear();
    } else if (word == "VERT" || word == "TEVE") {
        const auto bang = args.find('!');
        const auto v = numbers(args.substr(0, bang));
        Vertex vx;
        if (v.size() < 3)
            problem("short vertex");
        else
            vx.p = {v[0], v[1], v[2]};
        if (word == "TEVE" && v.size() == 5) {
            vx.u = v[3];
            vx.v = v[4];
        }
        vertices_.push_back(vx);
    } else if (word == "EDGE") {
        const auto v = numbers(args);
        if (v.size() != 5)
            problem("EDGE without five values");
        else
            edges_.push_back({static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[4]), 0});
    } else if (word == "VECT") {
        const auto v = numbers(args);
        vects_.push_back(v.size() == 3 ? ScriptPoint{v[0], v[1], v[2]} : ScriptPoint{});
    } else if (word == "PGON") {
        polygon(numbers(args));
    } else if (word == "BODY") {
        check_edges();
        result.bodies.push_back(std::move(body_));
        body_ = ScriptBody{};
        in_body_ = false;
    }
}

} // namespace

Script3dContent Read3dScript(const std::string& text) {
    Reader reader;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        reader.line(text.substr(start, end - start));
        start = end + 2;
    }
    return reader.result;
}

} // namespace HostSim::reference
