// TableConverter: a config table's readable source (JSON rows) turned into its table file, the
// serialised rawdata container message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace google::protobuf
{
class Descriptor;
}

namespace Pack
{

// Source form:
//   { "table": "text_conf",
//     "rows": [ { "id": 1, "content": "Welcome", "comment": "shown at start" }, ... ] }
// "table" names a container message of package rawdata (its one field maps an integer id to a
// row message); each row is an object whose members are fields of the row message by their
// schema names; its "id" is the row's map key (and its id field). Numbers must fit their field,
// repeated fields take arrays, and two rows with one id are refused. Fields are set through
// protobuf reflection, so every table of the schema set is served; the file is written with
// deterministic map order, so the same source always gives the same bytes.
class TableConverter
{
public:
    TableConverter() = delete;

    struct Table
    {
        std::string name;  // "text_conf"
        std::vector<uint8_t> bytes;
        size_t rows = 0;
    };

    // Fails with FormatException naming origin, the row and the field.
    static Table Convert(const rapidjson::Value& source, const std::string& origin);
    // The container message of a table name, or null when the schema set has none.
    static const google::protobuf::Descriptor* FindContainer(const std::string& tableName);
};

}  // namespace Pack
