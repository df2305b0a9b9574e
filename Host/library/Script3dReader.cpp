#include "Script3dReader.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace HostSim {

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Powers of ten that are exact doubles.
constexpr double ExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The numbers that scripts hold ("-12.345678", "3"): a sign, at most 15 digits with one point
// among them after the first, and nothing after them that would go on the number. Their digits
// make an integer below 2^53 and the point a division by an exact power of ten, and the one
// rounding of that division is the nearest double, as from_chars reads it. False for anything
// else.
bool plain_number(const char* q, const char* last, double* value, const char** end) {
    const bool negative = q < last && *q == '-';
    if (negative)
        ++q;
    std::uint64_t digits = 0;
    int count = 0, fraction = 0;
    const char* const first = q;
    while (q < last && *q >= '0' && *q <= '9' && count < 16) {
        digits = digits * 10 + static_cast<std::uint64_t>(*q - '0');
        ++q;
        ++count;
    }
    if (q == first)
        return false;
    if (q < last && *q == '.') {
        ++q;
        while (q < last && *q >= '0' && *q <= '9' && count < 16) {
            digits = digits * 10 + static_cast<std::uint64_t>(*q - '0');
            ++q;
            ++count;
            ++fraction;
        }
    }
    if (count > 15)
        return false;
    if (q < last &&
        (*q == 'e' || *q == 'E' || *q == 'x' || *q == 'X' || *q == '.' || (*q >= '0' && *q <= '9')))
        return false;
    const double magnitude = static_cast<double>(digits) / ExactTens[fraction];
    *value = negative ? -magnitude : magnitude;
    *end = q;
    return true;
}

// One number as strtod reads it from [p, last) (blanks first, a sign, hexadecimal, overflow to
// infinity), by the plain form above or the locale-free from_chars where that reads the same,
// and strtod only where it would not.
double number_at(const char* p, const char* last, const char** end) {
    const char* q = p;
    while (q < last && blank(*q))
        ++q;
    double value = 0.0;
    if (plain_number(q, last, &value, end))
        return value;
    if (q < last && *q != '+') {
        const auto r = std::from_chars(q, last, value);
        if (r.ec == std::errc() && (r.ptr == last || (*r.ptr != 'x' && *r.ptr != 'X'))) {
            *end = r.ptr;
            return value;
        }
    }
    const std::string rest(p, last); // strtod needs the end of the text marked
    char* stop = nullptr;
    value = std::strtod(rest.c_str(), &stop);
    *end = p + (stop - rest.c_str());
    return value;
}

// The numbers of a list split by commas, into `out`.
void numbers(std::string_view args, std::vector<double>* out) {
    out->clear();
    const char* p = args.data();
    const char* const last = p + args.size();
    while (p < last && *p != '\0') {
        const char* end = nullptr;
        out->push_back(number_at(p, last, &end));
        const char* comma =
            static_cast<const char*>(std::memchr(end, ',', static_cast<std::size_t>(last - end)));
        if (comma == nullptr)
            break;
        p = comma + 1;
    }
}

// Whether a word of a line (between blanks, tabs and commas) reads whole as a number that is
// not finite ("nan", "-inf", "infinity", "1e999" ...), which no GDL script can hold. Only a word
// with one of a few letters can: a plain run of digits, signs and points is a finite number or none.
// And only a word that starts (after blanks) like a number: a sign, a point, a digit, or the "i"
// and "n" of "inf" and "nan".
bool holds_non_finite(std::string_view line) {
    const char* p = line.data();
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
            const char* s = p;
            while (s < q && blank(*s))
                ++s;
            const char c = s < q ? *s : '\0';
            const bool numberLike = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'i' ||
                                    c == 'I' || c == 'n' || c == 'N';
            if (numberLike) {
                item.assign(p, q);
                char* stop = nullptr;
                const double value = std::strtod(item.c_str(), &stop);
                if (stop == item.c_str() + item.size() && !std::isfinite(value))
                    return true;
            }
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
    void line(std::string_view raw);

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
    std::vector<double> values_; // the numbers of the current line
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
        if (e.polygons > 2)
            problem("EDGE " + std::to_string(i + 1) + " borders " + std::to_string(e.polygons) + " polygons");
        if ((e.status & ~2) != 0)
            problem("EDGE " + std::to_string(i + 1) + " has status " + std::to_string(e.status));
    }
}

void Reader::line(std::string_view raw) {
    ++n_;
    if (holds_non_finite(raw))
        problem("number that is not finite");
    const auto space = raw.find(' ');
    const std::string_view word = raw.substr(0, space);
    const std::string_view args =
        space == std::string_view::npos ? std::string_view() : raw.substr(space + 1);
    if (raw.starts_with("!! there were ")) {
        result.invalid_faces = std::atoi(std::string(raw.substr(14)).c_str());
        return;
    }
    if (material_pending_) {
        // The line after "DEFINE MATERIAL": its first three numbers are the colour.
        material_pending_ = false;
        numbers(raw, &values_);
        if (values_.size() >= 3)
            result.materials.back().colour = {values_[0], values_[1], values_[2]};
        return;
    }
    if (raw.find('"') != std::string_view::npos) {
        if (const auto define = raw.find("DEFINE MATERIAL \""); define != std::string_view::npos) {
            const auto start = define + 17, close = raw.find('"', start);
            result.materials.push_back(
                {std::string(raw.substr(start, close == std::string_view::npos ? std::string_view::npos
                                                                               : close - start)),
                 {}});
            material_pending_ = true;
            return;
        }
    }
    if (word == "material") {
        in_body_ = true;
        body_ = ScriptBody{std::string(args), {}};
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
        numbers(args.substr(0, args.find('!')), &values_);
        const std::vector<double>& v = values_;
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
        numbers(args, &values_);
        const std::vector<double>& v = values_;
        if (v.size() != 5)
            problem("EDGE without five values");
        else
            edges_.push_back({static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[4]), 0});
    } else if (word == "VECT") {
        numbers(args, &values_);
        const std::vector<double>& v = values_;
        vects_.push_back(v.size() == 3 ? ScriptPoint{v[0], v[1], v[2]} : ScriptPoint{});
    } else if (word == "PGON") {
        numbers(args, &values_);
        polygon(values_);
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
    const std::string_view all(text);
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find("\r\n", start);
        if (end == std::string_view::npos)
            end = all.size();
        reader.line(all.substr(start, end - start));
        start = end + 2;
    }
    return std::move(reader.result);
}

} // namespace HostSim
