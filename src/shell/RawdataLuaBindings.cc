// RawdataLuaBindings: the message access of the binding layer, the classes, and each table's map.
#include "kestrel/shell/RawdataLuaBindings.h"

#include <string>

#include "kestrel/proto/rawdata/activity_conf.pb.h"
#include "kestrel/proto/rawdata/asset_conf.pb.h"
#include "kestrel/proto/rawdata/machine_conf.pb.h"
#include "kestrel/proto/rawdata/text_basic_conf.pb.h"
#include "kestrel/proto/rawdata/text_card_conf.pb.h"
#include "kestrel/proto/rawdata/text_conf.pb.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/MessageLuaBindings.h"

namespace
{

using google::protobuf::Message;
using Script::ClassBinder;
using Script::MessageLuaBindings;

// Makes six protobuf config tables and their row messages usable from Lua. Register calls the
// general message bindings and then BindTable once per table, which binds the row class, the map
// type and the table class, and adds a property that returns the table's map. BindMessage gives
// each class its protobuf full name, Message as its base and a default constructor.
template <class T>
void BindMessage(Script::LuaEnv& env)
{
    ClassBinder<T>(env, T::descriptor()->full_name()).template Base<Message>().template Constructor<>();
}

// A table and its row: the map type, and the table's map property.
template <class Table, class Row, class Map, const Map& (Table::*Rows)() const>
void BindTable(Script::LuaEnv& env, const char* property)
{
    BindMessage<Row>(env);
    // The map's Lua name ends in the row's short name, so rawdata::asset gives
    // "Google.Protobuf.Collections.MapField<int, asset>".
    MessageLuaBindings::BindMap<Map>(
        env, "Google.Protobuf.Collections.MapField<int, " + Row::descriptor()->name() + ">");
    BindMessage<Table>(env);
    // The accessor is a template argument, so each table gets its own MapOf function and nothing
    // has to be captured.
    ClassBinder<Table>(env).Property(property, &MessageLuaBindings::MapOf<Table, Map, Rows>);
}

// Must match the map type the generated accessors return, or BindTable's pointer argument does not
// compile.
template <class Row>
using Rows = google::protobuf::Map<int32_t, Row>;

}  // namespace

void RawdataLuaBindings::Register(Script::LuaEnv& env)
{
    MessageLuaBindings::Register(env);
    // Scripts read the map under the quoted name; the compiler does not tie that string to the
    // accessor beside it.
    BindTable<rawdata::asset_conf, rawdata::asset, Rows<rawdata::asset>, &rawdata::asset_conf::assets>(
        env, "Assets");
    BindTable<rawdata::text_conf, rawdata::text, Rows<rawdata::text>, &rawdata::text_conf::texts>(env,
                                                                                                  "Texts");
    BindTable<rawdata::text_basic_conf, rawdata::text_basic, Rows<rawdata::text_basic>,
              &rawdata::text_basic_conf::text_basics>(env, "TextBasics");
    BindTable<rawdata::text_card_conf, rawdata::text_card, Rows<rawdata::text_card>,
              &rawdata::text_card_conf::text_cards>(env, "TextCards");
    BindTable<rawdata::activity_conf, rawdata::activity, Rows<rawdata::activity>,
              &rawdata::activity_conf::activitys>(env, "Activitys");
    BindTable<rawdata::machine_conf, rawdata::machine, Rows<rawdata::machine>,
              &rawdata::machine_conf::machines>(env, "Machines");
}
