// ObjParser: one pass over the lines; corners are deduplicated by their v/vt/vn triple.
#include "pack/ObjParser.h"

#include <charconv>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "kestrel/framework/core/Exceptions.h"

namespace Pack
{

using VEX::Kestrel::Core::FormatException;

namespace
{

// Turns OBJ text into an indexed mesh in two stages. Run cuts the text into lines and Statement
// sends each one to the code for its keyword, which appends to the position, uv and normal pools
// or, for a face, turns corners into vertex numbers and triangle indices. Build then copies pool
// entries into vertex order and fills the mesh. References are resolved against the pools as they
// stand at that line, so a face can only use data above it. The parser's fields carry the state
// between lines, and one parser serves one text.
struct Corner
{
    int v = -1;
    int vt = -1;
    int vn = -1;

    bool operator==(const Corner&) const = default;
};

struct CornerHash
{
    size_t operator()(const Corner& c) const
    {
        // An absent index of -1 becomes 0xFFFFFFFF, a fixed 32-bit pattern. The multiply between
        // fields makes their order count, so 1/2 and 2/1 mix differently.
        uint64_t h = static_cast<uint32_t>(c.v);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(c.vt);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(c.vn);
        // Folds the high bits down, because a table may pick its bucket from the low bits alone.
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

class Parser
{
public:
    Parser(const std::string& origin) : m_Origin(origin) {}

    // The last line needs no newline: its end becomes text.size(), and start then passes the size
    // and stops the loop. A final newline adds no extra line.
    std::unique_ptr<Engine::Mesh> Run(std::string_view text, std::string meshName)
    {
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
            {
                end = text.size();
            }
            // Counted before the statement runs, so messages number lines from 1; blank and
            // comment lines count too.
            ++m_Line;
            Statement(text.substr(start, end - start));
            start = end + 1;
        }
        return Build(std::move(meshName));
    }

private:
    [[noreturn]] void Fail(const std::string& reason) const
    {
        throw FormatException(m_Origin + ":" + std::to_string(m_Line) + ": " + reason + ".");
    }

    // Splits at spaces, tabs and carriage returns, so files with CRLF line ends read the same. The
    // views point into the source text and hold no copy.
    static std::vector<std::string_view> Tokens(std::string_view line)
    {
        std::vector<std::string_view> tokens;
        size_t i = 0;
        while (i < line.size())
        {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            {
                ++i;
            }
            const size_t first = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            {
                ++i;
            }
            if (i > first)
            {
                tokens.push_back(line.substr(first, i - first));
            }
        }
        return tokens;
    }

    float Number(std::string_view token) const
    {
        float value = 0;
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        // The end check rejects a partly read token such as "1.5x". The isfinite check is needed
        // because from_chars accepts "inf" and "nan".
        if (error != std::errc() || end != token.data() + token.size() || !std::isfinite(value))
        {
            Fail("'" + std::string(token) + "' is not a finite number");
        }
        return value;
    }

    // The numbers after the keyword: at least `required`, at most `allowed`.
    std::vector<float> Numbers(const std::vector<std::string_view>& tokens, size_t required,
                               size_t allowed) const
    {
        // tokens[0] is the keyword. Statement has already returned on an empty list, so the
        // subtraction cannot wrap.
        const size_t given = tokens.size() - 1;
        if (given < required || given > allowed)
        {
            Fail("\"" + std::string(tokens[0]) + "\" takes " +
                 (required == allowed ? std::to_string(required)
                                      : std::to_string(required) + " to " + std::to_string(allowed)) +
                 " numbers, not " + std::to_string(given));
        }
        std::vector<float> values;
        for (size_t i = 1; i < tokens.size(); ++i)
        {
            values.push_back(Number(tokens[i]));
        }
        return values;
    }

    // A 1-based or negative reference to one of `count` items read so far, as a 0-based index.
    int Reference(std::string_view token, size_t count, const char* what) const
    {
        long long value = 0;
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        if (error != std::errc() || end != token.data() + token.size() || value == 0)
        {
            Fail("'" + std::string(token) + "' is not a " + what + " index");
        }
        // With 5 items read, 1 gives 0 and -1 gives 4, while 6 gives 5 and -6 gives -1, which the
        // range check below rejects. Zero was refused above, since OBJ has no item 0.
        const long long index = value > 0 ? value - 1 : static_cast<long long>(count) + value;
        if (index < 0 || index >= static_cast<long long>(count))
        {
            Fail(std::string("the ") + what + " index " + std::to_string(value) + " names none of the " +
                 std::to_string(count) + " read so far");
        }
        return static_cast<int>(index);
    }

    // Splits at the first two slashes: "5//3" leaves an empty vt and reads 3 as the normal. A
    // third slash stays in the normal's text, so "1/2/3/4" fails as the index "3/4". Indices are
    // stored resolved, so "-1" and "5" compare equal when five items have been read.
    Corner ParseCorner(std::string_view token) const
    {
        Corner corner;
        const size_t slash1 = token.find('/');
        corner.v = Reference(token.substr(0, slash1), m_Positions.size(), "position");
        if (slash1 == std::string_view::npos)
        {
            return corner;
        }
        const std::string_view rest = token.substr(slash1 + 1);
        const size_t slash2 = rest.find('/');
        const std::string_view vt = rest.substr(0, slash2);
        if (!vt.empty())
        {
            corner.vt = Reference(vt, m_Uvs.size(), "texture coordinate");
        }
        if (slash2 == std::string_view::npos)
        {
            // Catches "5/", which has a slash but nothing after it.
            if (vt.empty())
            {
                Fail("the corner '" + std::string(token) + "' is not v, v/vt, v//vn or v/vt/vn");
            }
            return corner;
        }
        corner.vn = Reference(rest.substr(slash2 + 1), m_Normals.size(), "normal");
        return corner;
    }

    // Checks and numbers all corners first, then writes triangles, so indices are only added for a
    // complete face.
    void Face(const std::vector<std::string_view>& tokens)
    {
        if (tokens.size() < 4)
        {
            Fail("a face needs at least three corners");
        }
        std::vector<int> vertices;
        bool first = true;
        for (size_t i = 1; i < tokens.size(); ++i)
        {
            const Corner corner = ParseCorner(tokens[i]);
            const bool hasUv = corner.vt >= 0;
            const bool hasNormal = corner.vn >= 0;
            // The very first corner of the text sets the form for all later ones. Build relies on
            // this: it reads a uv or normal index for every vertex or for none, so no -1 reaches
            // the pools.
            if (m_Faces == 0 && first)
            {
                m_WithUv = hasUv;
                m_WithNormals = hasNormal;
            }
            else if (hasUv != m_WithUv || hasNormal != m_WithNormals)
            {
                Fail("the corner '" + std::string(tokens[i]) + "' has another form than the first face's (" +
                     (m_WithUv ? "with" : "without") + " texture coordinates, " +
                     (m_WithNormals ? "with" : "without") + " normals)");
            }
            first = false;
            vertices.push_back(VertexOf(corner));
        }
        std::vector<int>& indices = SubMeshIndices();
        // Mirrored, a counter-clockwise face turns clockwise only once its corners are reversed.
        for (size_t i = 1; i + 1 < vertices.size(); ++i)
        {
            // A fan around the first corner: a quad 0 1 2 3 gives (0, 2, 1) and (0, 3, 2), so n
            // corners give n - 2 triangles. The swapped order goes with the negated x in
            // Statement; changing only one of them turns the faces inside out.
            indices.insert(indices.end(), {vertices[0], vertices[i + 1], vertices[i]});
        }
        ++m_Faces;
    }

    // The next free number is the size of m_Corners, so vertex i is always described by
    // m_Corners[i]. The faces "1 2 3" and "1 3 4" thus give six indices but four vertices.
    int VertexOf(const Corner& corner)
    {
        const auto [it, added] = m_Vertices.try_emplace(corner, static_cast<int>(m_Corners.size()));
        if (added)
        {
            m_Corners.push_back(corner);
        }
        return it->second;
    }

    // The returned reference lasts only until another sub-mesh is added, as that may move the
    // outer vector.
    std::vector<int>& SubMeshIndices()
    {
        if (m_Current < 0)
        {
            m_Current = SubMeshOf(m_Material);
        }
        return m_SubMeshes[static_cast<size_t>(m_Current)];
    }

    // Returning to an earlier material finds its old number, so its faces join the existing
    // sub-mesh.
    int SubMeshOf(const std::string& material)
    {
        const auto [it, added] = m_Materials.try_emplace(material, static_cast<int>(m_SubMeshes.size()));
        if (added)
        {
            m_SubMeshes.emplace_back();
        }
        return it->second;
    }

    void Statement(std::string_view line)
    {
        // Cuts a comment anywhere in the line; without '#' the whole line is kept.
        const size_t hash = line.find('#');
        const std::vector<std::string_view> tokens = Tokens(line.substr(0, hash));
        if (tokens.empty())
        {
            return;
        }
        const std::string_view keyword = tokens[0];
        if (keyword == "v")
        {
            // A fourth number must still parse, but it is not stored.
            const std::vector<float> p = Numbers(tokens, 3, 4);
            m_Positions.push_back({-p[0], p[1], p[2]});
        }
        else if (keyword == "vt")
        {
            const std::vector<float> t = Numbers(tokens, 1, 3);
            // A missing second coordinate becomes 0, and a third is checked and dropped.
            m_Uvs.push_back({t[0], t.size() > 1 ? t[1] : 0.0f});
        }
        else if (keyword == "vn")
        {
            const std::vector<float> n = Numbers(tokens, 3, 3);
            m_Normals.push_back({-n[0], n[1], n[2]});
        }
        else if (keyword == "f")
        {
            Face(tokens);
        }
        else if (keyword == "usemtl")
        {
            if (tokens.size() != 2)
            {
                Fail("\"usemtl\" takes one material name");
            }
            // The material's sub-mesh is made with its first face.
            m_Material = std::string(tokens[1]);
            // Forces the next face to look its sub-mesh up again. A material with no faces
            // therefore leaves no empty sub-mesh.
            m_Current = -1;
        }
        else if (keyword != "o" && keyword != "g" && keyword != "s" && keyword != "mtllib")
        {
            Fail("the statement \"" + std::string(keyword) + "\" is not supported");
        }
    }

    std::unique_ptr<Engine::Mesh> Build(std::string meshName)
    {
        // Thrown without a line number, since the problem belongs to the whole text.
        if (m_Faces == 0)
        {
            throw FormatException(m_Origin + ": it has no faces.");
        }
        auto mesh = std::make_unique<Engine::Mesh>(std::move(meshName));
        std::vector<Engine::Vector3> positions;
        std::vector<Engine::Vector3> normals;
        std::vector<Engine::Vector2> uv;
        positions.reserve(m_Corners.size());
        for (const Corner& corner : m_Corners)
        {
            // Expands the separate pools into parallel arrays with one entry per distinct corner.
            // A position used with two normals appears twice.
            positions.push_back(m_Positions[static_cast<size_t>(corner.v)]);
            if (m_WithNormals)
            {
                normals.push_back(m_Normals[static_cast<size_t>(corner.vn)]);
            }
            if (m_WithUv)
            {
                uv.push_back(m_Uvs[static_cast<size_t>(corner.vt)]);
            }
        }
        mesh->SetVertices(std::move(positions));
        mesh->SetNormals(std::move(normals));
        mesh->SetUv(std::move(uv));
        mesh->SetSubMeshCount(static_cast<int>(m_SubMeshes.size()));
        for (size_t i = 0; i < m_SubMeshes.size(); ++i)
        {
            mesh->SetTriangles(m_SubMeshes[i], static_cast<int>(i), false);
        }
        mesh->RecalculateBounds();
        // Comes after the triangles are set, because normals worked out from faces need them.
        if (!m_WithNormals)
        {
            mesh->RecalculateNormals();
        }
        return mesh;
    }

    // Held by reference, so the string must outlive the parser; Parse builds and runs it within
    // one expression.
    const std::string& m_Origin;
    size_t m_Line = 0;
    std::vector<Engine::Vector3> m_Positions;
    std::vector<Engine::Vector2> m_Uvs;
    std::vector<Engine::Vector3> m_Normals;
    // Maps a corner to its position in m_Corners; the two grow together.
    std::unordered_map<Corner, int, CornerHash> m_Vertices;
    std::vector<Corner> m_Corners;
    std::unordered_map<std::string, int> m_Materials;
    std::vector<std::vector<int>> m_SubMeshes;
    std::string m_Material;  // empty before the first "usemtl"
    int m_Current = -1;      // its sub-mesh, once it has a face
    size_t m_Faces = 0;
    bool m_WithUv = false;
    bool m_WithNormals = false;
};

}  // namespace

std::unique_ptr<Engine::Mesh> ObjParser::Parse(std::string_view text, const std::string& origin,
                                               std::string meshName)
{
    return Parser(origin).Run(text, std::move(meshName));
}

}  // namespace Pack
