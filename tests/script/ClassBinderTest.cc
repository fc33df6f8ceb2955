// The class binder: members and overloads, argument conversion, errors crossing the boundary,
// object identity and lifetime, inheritance, and Lua functions as C++ callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/framework/core/Delegate.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/EnumBinder.h"
#include "kestrel/script/LuaEnv.h"

using Script::ClassBinder;
using Script::LuaEnv;
using Script::LuaException;
using Script::LuaFunction;
using Script::LuaTable;
using VEX::Kestrel::Core::Delegate;

namespace ScriptTest
{

// Binds a set of small C++ classes into a Lua VM and checks, mostly by running Lua snippets, what
// scripts see. The classes come first, one for each concern: conversions, ownership, inheritance,
// indexers, kept callbacks. The Binder fixture clears the C++ statics that outlive a VM, binds the
// classes into a fresh LuaEnv, and gives the tests Run for a result as text and Outcome for a
// result or error message. Objects, functions and exceptions cross the boundary in both
// directions, and the tests compare both sides.
enum class Mode
{
    Off = 0,
    On = 1,
    Auto = 7,
};

// The main bound class. It has overloaded constructors and methods, a const field, an enum field
// and a getter and setter pair, so that one type covers the usual kinds of member.
struct Counter
{
    Counter() = default;
    explicit Counter(int start) : m_Count(start) {}
    Counter(int start, std::string name) : m_Count(start), m_Name(std::move(name)) {}

    // Returns the new count, not the amount added.
    int Add(int n) { return m_Count += n; }
    int Add(int a, int b) { return Add(a + b); }
    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    static int Twice(int x) { return 2 * x; }

    static constexpr int MaxCount = 100;

    int m_Count = 0;
    // Being const, it is bound through the same Field call as m_Count but can only be read from
    // Lua.
    const int m_Id = 5;
    std::string m_Name;
    Mode m_Mode = Mode::Off;
};

// A class with static state that Lua reads and writes as plain fields.
struct Settings
{
    // Static, so a value written by a script stays for later tests; the test using it sets it back
    // to true.
    static inline bool s_Audio = true;
    static inline int s_Level = 3;
    static bool Audio() { return s_Audio; }
    static void SetAudio(bool v) { s_Audio = v; }
    static int Level() { return s_Level; }
    // Returns its argument unchanged, so a list is converted on the way in and again on the way
    // out.
    static std::vector<std::string> Split(const std::vector<std::string>& parts) { return parts; }
    static std::map<std::string, std::string> Upper(const std::map<std::string, std::string>& m)
    {
        std::map<std::string, std::string> out;
        for (const auto& [k, v] : m)
        {
            // The added mark proves that the result is a new table filled from C++ and not the one
            // passed in.
            out[k] = v + "!";
        }
        return out;
    }
};

// Static functions that echo or inspect their arguments.
struct Probe
{
    static int32_t I32(int32_t v) { return v; }
    static int64_t I64(int64_t v) { return v; }
    static uint8_t U8(uint8_t v) { return v; }
    static uint64_t U64(uint64_t v) { return v; }
    static double F64(double v) { return v; }
    static float F32(float v) { return v; }
    static bool Truth(bool v) { return v; }
    static std::string Echo(const std::string& s) { return s; }
    // The view carries its length, so embedded zero bytes count: 'abc\0' gives 4.
    static size_t ViewLength(std::string_view s) { return s.size(); }
    // Byte vectors travel as Lua strings, not as tables of numbers; reversing shows that the order
    // and the high bytes survive.
    static std::vector<uint8_t> Reverse(std::vector<uint8_t> bytes)
    {
        std::reverse(bytes.begin(), bytes.end());
        return bytes;
    }
    // Lua's nil arrives as an empty optional.
    static std::string Maybe(std::optional<int> v) { return v ? std::to_string(*v) : "none"; }
    static Mode NextMode(Mode m) { return m == Mode::Off ? Mode::On : Mode::Auto; }
    static int64_t Sum(const LuaTable& t)
    {
        int64_t sum = 0;
        // Lua sequences count from 1, so the bound is inclusive.
        for (int64_t i = 1; i <= t.Length(); ++i)
        {
            sum += t.Get<int64_t>(i);
        }
        return sum;
    }
    static std::string Call(const std::function<std::string(const std::string&)>& fn, const std::string& arg)
    {
        // A nil argument arrives as an empty std::function, which would throw if called, so it is
        // tested first.
        return fn ? fn(arg) : "no function";
    }
    // Holds a long string (heap-allocated) while it throws: a longjmp over this frame would leak it.
    static std::string Throw(std::string message)
    {
        std::string kept = message + std::string(64, '.');
        throw VEX::Kestrel::Core::InvalidOperationException(message);
    }
    // Throws what is no std::exception: a number, or a struct of its own.
    struct NotAnException
    {
        std::string text;
    };
    static int ThrowOther(int kind)
    {
        if (kind == 0)
        {
            // Neither this int nor the struct below can be caught as std::exception; the binder
            // has to handle them apart.
            throw 42;
        }
        throw NotAnException{std::string(64, '.')};
    }
};

// The virtual functions make the type polymorphic, so the real class behind a Shape pointer can be
// found at run time.
struct Shape
{
    virtual ~Shape() = default;
    virtual std::string Kind() const { return "shape"; }
    int Sides() const { return m_Sides; }
    int m_Sides = 0;
};

// Kind is overridden but not bound again: Lua finds it through the Shape binding, and virtual
// dispatch picks this version.
struct Square : Shape
{
    Square() { m_Sides = 4; }
    std::string Kind() const override { return "square"; }
    int Area() const { return m_Side * m_Side; }
    int m_Side = 3;
};

// A class Lua does not know: its objects are pushed as whichever bound class the pointer has.
struct Patch : Square
{
};

// Objects held on the C++ side, handed to Lua and taken back.
struct Holder
{
    // One object for the whole test run, owned by C++. Its count carries over between tests, so a
    // test sets it before relying on it.
    static Counter& Static()
    {
        static Counter s_Counter(1);
        return s_Counter;
    }
    static Counter* StaticPointer() { return &Static(); }
    // A share held by C++, which keeps an object alive after Lua has dropped it.
    static std::shared_ptr<Counter>& Kept()
    {
        static std::shared_ptr<Counter> s_Kept;
        return s_Kept;
    }
    // A weak pointer sees whether an object is still alive without keeping it so.
    static std::weak_ptr<Counter>& Watched()
    {
        static std::weak_ptr<Counter> s_Watched;
        return s_Watched;
    }
    static void Keep(std::shared_ptr<Counter> c) { Kept() = std::move(c); }
    static std::shared_ptr<Counter> GetKept() { return Kept(); }
    static void Watch(const std::shared_ptr<Counter>& c) { Watched() = c; }
    // Returned by value, so Lua receives a separate object with count 9 for each call.
    static Counter Copy() { return Counter(9); }
    static Shape* SquareAsShape()
    {
        static Square s_Square;
        return &s_Square;
    }
    static std::string KindOf(const Shape& s) { return s.Kind(); }
    // Two objects, because a userdata made in one push affects later pushes of the same address:
    // each order of pushing needs an object of its own. The index must be 0 or 1.
    static Patch& PatchAt(int which)
    {
        static Patch s_Patches[2];
        return s_Patches[which];
    }
    // The same address goes out under two pointer types, here and in PatchAsShape, while its real
    // class Patch is never bound.
    static Square* PatchAsSquare(int which) { return &PatchAt(which); }
    static Shape* PatchAsShape(int which) { return &PatchAt(which); }
};

// Entries reached by key, as a map type's indexer reaches them; a named property besides.
struct Slots
{
    virtual ~Slots() = default;
    // Starts with one entry, so a script can read through the indexer before writing.
    std::map<int, std::string> entries{{1, "one"}};
    int Count() const { return static_cast<int>(entries.size()); }
    const std::string& At(int key) const
    {
        auto it = entries.find(key);
        if (it == entries.end())
        {
            // The message has to reach the script as the text of a Lua error.
            throw std::out_of_range("no slot " + std::to_string(key));
        }
        return it->second;
    }
    void Put(int key, const std::string& value) { entries[key] = value; }
};
// Binds no indexer of its own, to show that the one of its base is inherited.
struct NamedSlots : Slots
{
};

// A listener list as the framework keeps them: delegates compared on add and remove.
struct Bus
{
    static std::vector<Delegate<void(int)>>& Listeners()
    {
        static std::vector<Delegate<void(int)>> s_Listeners;
        return s_Listeners;
    }
    static std::function<std::string(std::string)>& Later()
    {
        static std::function<std::string(std::string)> s_Later;
        return s_Later;
    }
    // Refuses a delegate equal to one already listed, so a repeated Listen returns false. This
    // works from Lua only if two delegates made from the same function compare equal.
    static bool Listen(Delegate<void(int)> d)
    {
        auto& l = Listeners();
        if (std::find(l.begin(), l.end(), d) != l.end())
        {
            return false;
        }
        l.push_back(std::move(d));
        return true;
    }
    static void Unlisten(const Delegate<void(int)>& d)
    {
        auto& l = Listeners();
        // Removal uses the same comparison: Lua passes a newly made delegate, not the stored one.
        l.erase(std::remove(l.begin(), l.end(), d), l.end());
    }
    static void Fire(int v)
    {
        for (auto& d : Listeners())
        {
            d(v);
        }
    }
    static void SetLater(std::function<std::string(std::string)> fn) { Later() = std::move(fn); }
};

}  // namespace ScriptTest

using namespace ScriptTest;

namespace
{

class Binder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These statics outlive the VM of the test before. Objects and callbacks left over from it
        // are dropped before a new VM is filled.
        Holder::Kept().reset();
        Holder::Watched().reset();
        Bus::Listeners().clear();
        Bus::Later() = nullptr;

        // Registering Add twice under one name builds an overload set, and the casts pick which
        // C++ overload each call means. The unary plus turns a lambda into a plain function
        // pointer; its first parameter is the object, so it serves as a method or as a property
        // getter. Doubled has no setter and is therefore read-only.
        ClassBinder<Counter>(env)
            .Constructor<>()
            .Constructor<int>()
            .Constructor<int, std::string>()
            .Method("Add", static_cast<int (Counter::*)(int)>(&Counter::Add))
            .Method("Add", static_cast<int (Counter::*)(int, int)>(&Counter::Add))
            .Method(
                "Describe", +[](const Counter& c, const std::string& prefix)
                            { return prefix + c.m_Name + "=" + std::to_string(c.m_Count); })
            .Static("Twice", &Counter::Twice)
            .Field("m_Count", &Counter::m_Count)
            .Field("m_Id", &Counter::m_Id)
            .Field("m_Mode", &Counter::m_Mode)
            .Property("Name", &Counter::Name, &Counter::SetName)
            .Property(
                "Doubled", +[](const Counter& c) { return c.m_Count * 2; })
            .Constant("MaxCount", Counter::MaxCount)
            .Constant("Label", std::string("counter"));
        Script::EnumBinder<Mode>(env).Value("Off", Mode::Off).Value("On", Mode::On).Value("Auto", Mode::Auto);
        ClassBinder<Probe>(env)
            .Static("I32", &Probe::I32)
            .Static("I64", &Probe::I64)
            .Static("U8", &Probe::U8)
            .Static("U64", &Probe::U64)
            .Static("F64", &Probe::F64)
            .Static("F32", &Probe::F32)
            .Static("Truth", &Probe::Truth)
            .Static("Echo", &Probe::Echo)
            .Static("ViewLength", &Probe::ViewLength)
            .Static("Reverse", &Probe::Reverse)
            .Static("Maybe", &Probe::Maybe)
            .Static("NextMode", &Probe::NextMode)
            .Static("Sum", &Probe::Sum)
            .Static("Call", &Probe::Call)
            .Static("Throw", &Probe::Throw)
            .Static("ThrowOther", &Probe::ThrowOther);
        // Bound before Square, since Base<Shape>() needs the base to be known in this VM already.
        ClassBinder<Shape>(env)
            .Method("Kind", &Shape::Kind)
            .Method("Sides", &Shape::Sides)
            .Field("m_Sides", &Shape::m_Sides);
        ClassBinder<Square>(env).Base<Shape>().Constructor<>().Method("Area", &Square::Area);
        ClassBinder<Holder>(env)
            .Static("Static", &Holder::Static)
            .Static("StaticPointer", &Holder::StaticPointer)
            .Static("Keep", &Holder::Keep)
            .Static("GetKept", &Holder::GetKept)
            .Static("Watch", &Holder::Watch)
            .Static("Copy", &Holder::Copy)
            .Static("SquareAsShape", &Holder::SquareAsShape)
            .Static("KindOf", &Holder::KindOf)
            .Static("PatchAsSquare", &Holder::PatchAsSquare)
            .Static("PatchAsShape", &Holder::PatchAsShape);
        // Level is given no setter, which makes it read-only in Lua although C++ can still change
        // it.
        ClassBinder<Settings>(env)
            .StaticProperty("Audio", &Settings::Audio, &Settings::SetAudio)
            .StaticProperty("Level", &Settings::Level)
            .Static("Split", &Settings::Split)
            .Static("Upper", &Settings::Upper);
        // The indexer pair answers keys that are no member names, while Count stays an ordinary
        // property.
        ClassBinder<Slots>(env)
            .Constructor<>()
            .Property("Count", &Slots::Count)
            .Indexer(&Slots::At, &Slots::Put);
        ClassBinder<NamedSlots>(env).Base<Slots>().Constructor<>();
        ClassBinder<Bus>(env)
            .Static("Listen", &Bus::Listen)
            .Static("Unlisten", &Bus::Unlisten)
            .Static("Fire", &Bus::Fire)
            .Static("SetLater", &Bus::SetLater);
    }

    // Expects the chunk to return a string first; numbers and booleans are therefore wrapped in
    // tostring by the snippets.
    std::string Run(const std::string& text) { return env.DoString(text).at(0).As<std::string>(); }

    // The message of the error the expression raises, or "ok: <value>".
    std::string Outcome(const std::string& expression)
    {
        // The expression runs inside pcall, so an error comes back as text. It stands on the first
        // line of the chunk, which is why positions in messages read ":1:". An expression that
        // needs statements is wrapped in a function called on the spot.
        return Run("local ok, r = pcall(function() return " + expression +
                   " end)\nreturn ok and ('ok: ' .. tostring(r)) or tostring(r)");
    }

    // A member of the fixture, so each test has a VM of its own and can dispose it without harm to
    // the next.
    LuaEnv env;
};

}  // namespace

TEST_F(Binder, ClassesHangUnderTheNamespaceTable)
{
    // The C++ namespace becomes a table below CS, and the class a table inside it.
    EXPECT_EQ(Run("return type(CS.ScriptTest.Counter)"), "table");
    EXPECT_EQ(Run("return tostring(CS.ScriptTest.Counter.MaxCount) .. CS.ScriptTest.Counter.Label"),
              "100counter");
    EXPECT_EQ(Run("return tostring(CS.ScriptTest.Mode.Auto)"), "7");
}

TEST_F(Binder, ConstructorsMethodsFieldsAndProperties)
{
    // Traced: a goes 0 + 2 + 10 = 12; b is 5 + 1 + 2 = 8 and doubled 16; c is renamed from c to cx
    // and keeps count 1, so Describe('#') gives #cx=1; Twice(21) is 42.
    EXPECT_EQ(Run("local C = CS.ScriptTest.Counter\n"
                  "local a, b, c = C(), C(5), C(1, 'c')\n"
                  "a:Add(2); b:Add(1, 2)\n"
                  "a.m_Count = a.m_Count + 10\n"
                  "c.Name = c.Name .. 'x'\n"
                  "return string.format('%d %d %s %d %s %d %s', a.m_Count, b.m_Count, c.Name, a.m_Id,"
                  " c:Describe('#'), b.Doubled, C.Twice(21))"),
              "12 8 cx 5 #cx=1 16 42");
    EXPECT_EQ(Run("local c = CS.ScriptTest.Counter()\n"
                  "c.m_Mode = CS.ScriptTest.Mode.Auto\nreturn tostring(c.m_Mode)"),
              "7");
    // Reading an unknown member gives nil, as in a Lua table; writing one is an error, as the next
    // test shows.
    EXPECT_EQ(Run("return tostring(CS.ScriptTest.Counter().NoSuchMember)"), "nil");
}

TEST_F(Binder, MemberErrorsAreLuaErrors)
{
    struct Case
    {
        const char* expression;
        const char* error;
    };
    // The counts in the messages are those Lua passes: Add(1, 2, 3) with a colon is 4 arguments
    // because the object comes first, while the constructor's 4 are the written ones. Calling
    // Describe with a dot leaves the object out, so 'x' lands in its place as argument 1.
    const Case cases[] = {
        {"CS.ScriptTest.Counter():Add(1, 2, 3)",
         "no overload of 'ScriptTest.Counter.Add' takes 4 argument(s)"},
        {"CS.ScriptTest.Counter(1, 2, 3, 4)", "no overload of 'ScriptTest.Counter' takes 4 argument(s)"},
        {"(function() local c = CS.ScriptTest.Counter(); c.m_Id = 1 end)()",
         "member 'm_Id' of 'ScriptTest.Counter' is read-only"},
        {"(function() local c = CS.ScriptTest.Counter(); c.Doubled = 1 end)()",
         "member 'Doubled' of 'ScriptTest.Counter' is read-only"},
        {"(function() local c = CS.ScriptTest.Counter(); c.Nope = 1 end)()",
         "'ScriptTest.Counter' has no member 'Nope'"},
        {"CS.ScriptTest.Counter().Describe('x')",
         "bad argument #1 to 'ScriptTest.Counter.Describe' (ScriptTest.Counter expected, got string)"},
        {"CS.ScriptTest.Holder.KindOf(CS.ScriptTest.Counter())",
         "bad argument #1 to 'ScriptTest.Holder.KindOf' (ScriptTest.Shape expected, got ScriptTest.Counter)"},
        {"CS.ScriptTest.Holder.KindOf(nil)",
         "bad argument #1 to 'ScriptTest.Holder.KindOf' (ScriptTest.Shape expected, got nil)"},
    };
    // Errors the binder raises through luaL_error carry the caller's position first.
    for (const Case& c : cases)
    {
        std::string outcome = Outcome(c.expression);
        std::string error = c.error;
        // Both forms are accepted, the bare message and the one with the position in front; other
        // text around it fails.
        EXPECT_TRUE(outcome == error || outcome == "[string \"chunk\"]:1: " + error) << c.expression << "\n"
                                                                                     << outcome;
    }
}

TEST_F(Binder, ArgumentConversions)
{
    struct Case
    {
        const char* expression;
        const char* outcome;
    };
    // Cases sit on the edges. 2147483648 is one above the int32 range. 9007199254740993 is 2^53 +
    // 1, which a detour through double would round. U64(-1) keeps its bits and comes back as -1.
    // 1e300 is too large for a float and becomes inf. 0 is true, as Lua has it. 2^40 is a float in
    // Lua but has an integer value, so the sum is 6 + 1099511627776. Strings and numbers are not
    // converted into each other, unlike in Lua's own arithmetic and concatenation.
    const Case cases[] = {
        {"CS.ScriptTest.Probe.I32(2147483647)", "ok: 2147483647"},
        {"CS.ScriptTest.Probe.I32(-2147483648)", "ok: -2147483648"},
        {"CS.ScriptTest.Probe.I32(2147483648)",
         "bad argument #1 to 'ScriptTest.Probe.I32' (number out of range)"},
        {"CS.ScriptTest.Probe.I32(3.0)", "ok: 3"},
        {"CS.ScriptTest.Probe.I32(3.5)",
         "bad argument #1 to 'ScriptTest.Probe.I32' (number has no integer representation)"},
        {"CS.ScriptTest.Probe.I32(0/0)",
         "bad argument #1 to 'ScriptTest.Probe.I32' (number has no integer representation)"},
        {"CS.ScriptTest.Probe.I32('7')",
         "bad argument #1 to 'ScriptTest.Probe.I32' (number expected, got string)"},
        {"CS.ScriptTest.Probe.I32()",
         "bad argument #1 to 'ScriptTest.Probe.I32' (number expected, got no value)"},
        {"CS.ScriptTest.Probe.I64(9007199254740993)", "ok: 9007199254740993"},
        {"CS.ScriptTest.Probe.I64(math.mininteger)", "ok: -9223372036854775808"},
        {"CS.ScriptTest.Probe.U8(255)", "ok: 255"},
        {"CS.ScriptTest.Probe.U8(256)", "bad argument #1 to 'ScriptTest.Probe.U8' (number out of range)"},
        {"CS.ScriptTest.Probe.U8(-1)", "bad argument #1 to 'ScriptTest.Probe.U8' (number out of range)"},
        {"CS.ScriptTest.Probe.U64(-1)", "ok: -1"},
        {"CS.ScriptTest.Probe.F64(0.1)", "ok: 0.1"},
        {"CS.ScriptTest.Probe.F64(2)", "ok: 2.0"},
        {"CS.ScriptTest.Probe.F32(0.5)", "ok: 0.5"},
        {"CS.ScriptTest.Probe.F32(1e300)", "ok: inf"},
        {"CS.ScriptTest.Probe.Truth(nil)", "ok: false"},
        {"CS.ScriptTest.Probe.Truth(0)", "ok: true"},
        {"CS.ScriptTest.Probe.Echo('a\\0b') == 'a\\0b'", "ok: true"},
        {"CS.ScriptTest.Probe.Echo(1)",
         "bad argument #1 to 'ScriptTest.Probe.Echo' (string expected, got number)"},
        {"CS.ScriptTest.Probe.ViewLength('abc\\0')", "ok: 4"},
        {"CS.ScriptTest.Probe.Reverse('\\1\\2\\255') == '\\255\\2\\1'", "ok: true"},
        {"CS.ScriptTest.Probe.Maybe(nil)", "ok: none"},
        {"CS.ScriptTest.Probe.Maybe(4)", "ok: 4"},
        {"CS.ScriptTest.Probe.NextMode(CS.ScriptTest.Mode.On)", "ok: 7"},
        {"CS.ScriptTest.Probe.Sum({1, 2, 3, 2^40})", "ok: 1099511627782"},
        {"CS.ScriptTest.Probe.Sum(5)",
         "bad argument #1 to 'ScriptTest.Probe.Sum' (table expected, got number)"},
        {"CS.ScriptTest.Probe.Call(function(s) return s .. '!' end, 'hi')", "ok: hi!"},
        {"CS.ScriptTest.Probe.Call(nil, 'hi')", "ok: no function"},
        {"CS.ScriptTest.Probe.Call({}, 'hi')",
         "bad argument #1 to 'ScriptTest.Probe.Call' (function expected, got table)"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Outcome(c.expression), c.outcome) << c.expression;
    }
}

TEST_F(Binder, CppExceptionBecomesALuaErrorAndThenALuaException)
{
    // The exception's message arrives alone, without a position.
    EXPECT_EQ(Outcome("CS.ScriptTest.Probe.Throw('refused')"), "refused");
    try
    {
        // The call is not in return position, so it is no tail call and the frame of caller is
        // still there for the traceback to name.
        env.DoString("local function caller() CS.ScriptTest.Probe.Throw('refused') end\ncaller()");
        FAIL() << "no error";
    }
    catch (const LuaException& e)
    {
        EXPECT_STREQ(e.what(), "refused");
        EXPECT_NE(e.Traceback().find("'caller'"), std::string::npos) << e.Traceback();
    }
    // The VM is intact afterwards.
    EXPECT_EQ(Run("return CS.ScriptTest.Probe.Echo('still fine')"), "still fine");
}

// Whatever a bound function throws comes back to Lua as an error, never through Lua's C frames.
TEST_F(Binder, ThrownValuesThatAreNoStdExceptionAreLuaErrorsToo)
{
    for (int kind : {0, 1})
    {
        SCOPED_TRACE(kind);
        // Once caught by the script with pcall, then once left uncaught so that it leaves DoString
        // as a LuaException.
        EXPECT_EQ(Run("local ok, e = pcall(CS.ScriptTest.Probe.ThrowOther, " + std::to_string(kind) +
                      ")\nreturn tostring(ok) .. ': ' .. tostring(e)"),
                  "false: unknown C++ exception");
        EXPECT_THROW(env.DoString("CS.ScriptTest.Probe.ThrowOther(" + std::to_string(kind) + ")"),
                     LuaException);
    }
    EXPECT_EQ(Run("return CS.ScriptTest.Probe.Echo('still fine')"), "still fine");
}

TEST_F(Binder, LuaErrorInACallbackCrossesBackThroughCpp)
{
    // The error passes from Lua through the C++ function and back into Lua. Level 0 keeps Lua from
    // adding a position, so the text must arrive unchanged.
    EXPECT_EQ(Outcome("CS.ScriptTest.Probe.Call(function(s) error('inner ' .. s, 0) end, 'x')"), "inner x");
    // A callback's result is converted as strictly as an argument: 5 is not turned into a string.
    EXPECT_EQ(Outcome("CS.ScriptTest.Probe.Call(function(s) return 5 end, 'x')"),
              "string expected, got number");
}

TEST_F(Binder, TheSameObjectKeepsItsUserdata)
{
    // rawequal ignores metamethods, so it proves that one userdata is reused, whether the object
    // comes as a reference or as a pointer.
    EXPECT_EQ(Run("local H = CS.ScriptTest.Holder\n"
                  "return tostring(rawequal(H.Static(), H.Static())) .. tostring(rawequal(H.Static(), "
                  "H.StaticPointer()))"),
              "truetrue");
    // The object goes to C++ as a shared pointer and comes back as the very userdata it left as.
    EXPECT_EQ(Run("local c = CS.ScriptTest.Counter(3)\nCS.ScriptTest.Holder.Keep(c)\n"
                  "return tostring(rawequal(CS.ScriptTest.Holder.GetKept(), c))"),
              "true");
    // A userdata made for a plain pointer is the same when the object comes back as a reference.
    Holder::Static().m_Count = 1;
    EXPECT_EQ(Run("local s = CS.ScriptTest.Holder.StaticPointer(); s.m_Count = 41; s:Add(1)\n"
                  "return tostring(CS.ScriptTest.Holder.Static().m_Count)"),
              "42");
    EXPECT_EQ(Holder::Static().m_Count, 42);
    // A value returned by copy is a new object each time.
    EXPECT_EQ(Run("local H = CS.ScriptTest.Holder\nreturn tostring(rawequal(H.Copy(), H.Copy())) .. "
                  "H.Copy().m_Count"),
              "false9");
}

TEST_F(Binder, SharedObjectsLiveWhileLuaOrCppHoldsThem)
{
    // Watch stores a weak pointer, so the share owned by the userdata is the last one and
    // collecting it destroys the object.
    env.DoString(
        "local c = CS.ScriptTest.Counter(1)\nCS.ScriptTest.Holder.Watch(c)\nc = nil\ncollectgarbage()");
    EXPECT_TRUE(Holder::Watched().expired()) << "Lua dropped the only share";

    // A global keeps the userdata reachable, so the same collection must leave the object alone.
    env.DoString("kept = CS.ScriptTest.Counter(2)\nCS.ScriptTest.Holder.Watch(kept)");
    env.DoString("collectgarbage()");
    EXPECT_FALSE(Holder::Watched().expired());

    // The local ends with its chunk, and the collection runs in the next one. Lua's share may go;
    // the one in Kept has to carry the object.
    env.DoString(
        "local c = CS.ScriptTest.Counter(3)\nCS.ScriptTest.Holder.Keep(c)\nCS.ScriptTest.Holder.Watch(c)");
    env.DoString("collectgarbage()");
    ASSERT_FALSE(Holder::Watched().expired()) << "C++ holds a share";
    EXPECT_EQ(Holder::Kept()->m_Count, 3);

    // A plain pointer handed to Lua is never deleted by Lua.
    env.DoString("local s = CS.ScriptTest.Holder.StaticPointer(); s = nil; collectgarbage()");
    // Still readable after its userdata was dropped: Lua does not own what it got as a plain
    // pointer.
    EXPECT_EQ(Holder::Static().m_Id, 5);
}

TEST_F(Binder, ObjectsComeToLuaAsTheirMostDerivedBoundClass)
{
    // The function returns a Shape pointer, yet Area is there: the binder looked up the real
    // class. The text is the kind, 4 sides, area 3 * 3 = 9, the field m_Sides, then the class name
    // cut from tostring.
    EXPECT_EQ(Run("local s = CS.ScriptTest.Holder.SquareAsShape()\n"
                  "return s:Kind() .. s:Sides() .. s:Area() .. s.m_Sides .. tostring(s):match('^[%w.]+')"),
              "square494ScriptTest.Square");
    // The other direction: a Square is accepted where a Shape is asked for.
    EXPECT_EQ(Run("return CS.ScriptTest.Holder.KindOf(CS.ScriptTest.Square())"), "square");
}

// The dynamic class is not bound, so each push knows the object only as its pointer's class: the
// userdata that knows the more derived class serves the object from then on.
TEST_F(Binder, AnObjectPushedAsDerivedAndAsBaseIsOneUserdataWithTheDerivedMembers)
{
    // Derived first: the later push as Shape finds the existing userdata and returns it, with Area
    // still available.
    EXPECT_EQ(
        Run("local H = CS.ScriptTest.Holder\n"
            "local d = H.PatchAsSquare(0)\nlocal b = H.PatchAsShape(0)\n"
            "return tostring(rawequal(d, b)) .. ' ' .. b:Area() .. ' ' .. tostring(b):match('^[%w.]+')"),
        "true 9 ScriptTest.Square");
    // Base first: b knows just the Shape members and stays so, hence nil even though it is read
    // after the other pushes. The push as Square makes a richer userdata d, and the next push as
    // Shape returns d instead of b.
    EXPECT_EQ(
        Run("local H = CS.ScriptTest.Holder\n"
            "local b = H.PatchAsShape(1)\nlocal d = H.PatchAsSquare(1)\nlocal again = H.PatchAsShape(1)\n"
            "return tostring(b.Area) .. ' ' .. d:Area() .. ' ' .. tostring(rawequal(again, d))"),
        "nil 9 true");
}

TEST_F(Binder, DelegatesFromTheSameLuaFunctionAreEqual)
{
    // Fire(1) adds 1 and 100; after other is removed, Fire(2) adds 2, so the total is 103. The
    // second Listen(add) must be refused, or add would count twice.
    env.DoString(
        "total = 0\nadd = function(x) total = total + x end\nlocal other = function(x) total = total + 100 * "
        "x end\n"
        "assert(CS.ScriptTest.Bus.Listen(add))\nassert(not CS.ScriptTest.Bus.Listen(add))\n"
        "assert(CS.ScriptTest.Bus.Listen(other))\nCS.ScriptTest.Bus.Fire(1)\n"
        "CS.ScriptTest.Bus.Unlisten(other)\nCS.ScriptTest.Bus.Fire(2)");
    EXPECT_EQ(env.GetGlobal<int>("total"), 103);
    EXPECT_EQ(Bus::Listeners().size(), 1u);

    LuaFunction add = env.GetGlobal<LuaFunction>("add");
    // The two handles are fetched separately, so equality has to rest on the Lua function they
    // refer to and not on the handle.
    EXPECT_TRUE(add.ToDelegate<void(int)>() == env.GetGlobal<LuaFunction>("add").ToDelegate<void(int)>());
    EXPECT_TRUE(Bus::Listeners().front() == add.ToDelegate<void(int)>());
    // The same source text in another VM is another function, and comparing across VMs must give
    // false.
    LuaEnv other;
    other.DoString("add = function(x) end");
    EXPECT_FALSE(other.GetGlobal<LuaFunction>("add").ToDelegate<void(int)>() == add.ToDelegate<void(int)>());
}

TEST_F(Binder, CallbacksKeptByCppRunLaterAndFailCleanlyAfterDispose)
{
    env.DoString("CS.ScriptTest.Bus.SetLater(function(s) return s .. '!' end)");
    ASSERT_TRUE(Bus::Later());
    // The chunk that passed the function has ended; the std::function itself keeps it from being
    // collected.
    EXPECT_EQ(Bus::Later()("later"), "later!");
    env.DoString("CS.ScriptTest.Bus.SetLater(function(s) error('failed for ' .. s) end)");
    try
    {
        Bus::Later()("x");
        FAIL() << "no error";
    }
    catch (const LuaException& e)
    {
        // Here error is called with its default level, so Lua puts the position in front, unlike
        // the level 0 case above.
        EXPECT_STREQ(e.what(), "[string \"chunk\"]:1: failed for x");
        EXPECT_NE(e.Traceback().find("stack traceback:"), std::string::npos);
    }
    // The std::function outlives the VM and is still callable; it must throw and not touch the
    // closed state.
    env.Dispose();
    EXPECT_THROW(Bus::Later()("x"), LuaException);
    Bus::Later() = nullptr;
}

TEST_F(Binder, BindingNeedsABoundBaseAndAnOpenVm)
{
    // A class with a C++ base is not enough: the base has to be bound in the same VM, and Counter
    // is bound in env but not in fresh.
    struct Derived : Counter
    {
    };
    LuaEnv fresh;
    EXPECT_THROW(ClassBinder<Derived>(fresh).Base<Counter>(), VEX::Kestrel::Core::InvalidOperationException);
    fresh.Dispose();
    // The braces matter: with parentheses this statement would declare a variable named fresh
    // instead of building a binder. A disposed VM is reported as LuaException, not as the
    // InvalidOperationException above.
    EXPECT_THROW(ClassBinder<Counter>{fresh}, LuaException);
}

TEST_F(Binder, BoundCallsWorkInsideCoroutines)
{
    // The first resume yields the callback's result "co?", the second runs on to the return value,
    // so a bound call also works after a yield.
    EXPECT_EQ(Run("local co = coroutine.wrap(function()\n"
                  "  local r = CS.ScriptTest.Probe.Call(function(s) return s .. '?' end, 'co')\n"
                  "  coroutine.yield(r)\n"
                  "  CS.ScriptTest.Bus.SetLater(function(s) return 'kept ' .. s end)\n"
                  "  return CS.ScriptTest.Probe.Echo(' done')\n"
                  "end)\nreturn co() .. co()"),
              "co? done");
    // The callback was handed over inside the coroutine, which has finished by now; it must not
    // depend on that coroutine's thread.
    EXPECT_EQ(Bus::Later()("after"), "kept after");
    // C++ calls its callbacks on the VM's main thread, so a callback cannot yield the coroutine
    // that handed it over; the error says so.
    EXPECT_EQ(
        Run("local ok, e = pcall(coroutine.wrap(function()\n"
            "  return CS.ScriptTest.Probe.Call(function(s) coroutine.yield() end, 'x')\nend))\nreturn e"),
        "attempt to yield from outside a coroutine");
    Bus::Later() = nullptr;
}

TEST_F(Binder, StaticPropertiesReadAndWriteLikeFields)
{
    // Set explicitly, because the static may hold anything an earlier script wrote.
    Settings::s_Audio = true;
    EXPECT_EQ(Run("local S = CS.ScriptTest.Settings\n"
                  "local before = S.Audio\nS.Audio = false\n"
                  "return tostring(before) .. ' ' .. tostring(S.Audio) .. ' ' .. S.Level"),
              "true false 3");
    // The assignment in Lua went through the setter and did not just store a value in the class
    // table.
    EXPECT_FALSE(Settings::s_Audio);
    // Searched for as a part, since the message may carry a position. The refused write must leave
    // the C++ value at 3, checked next.
    EXPECT_NE(Outcome("(function() CS.ScriptTest.Settings.Level = 4 end)()")
                  .find("static property 'Level' is read-only"),
              std::string::npos);
    EXPECT_EQ(Settings::s_Level, 3);
    EXPECT_EQ(Run("CS.ScriptTest.Settings.extra = 'kept'\nreturn CS.ScriptTest.Settings.extra .. "
                  "tostring(CS.ScriptTest.Settings.Missing)"),
              "keptnil")
        << "other names behave as in any table";
    Settings::s_Audio = true;
}

TEST_F(Binder, StringArraysAndMapsAreTables)
{
    // The empty string is kept as a third element, so the length is 3 and the joined text ends in
    // a comma.
    EXPECT_EQ(Run("local r = CS.ScriptTest.Settings.Split({'a', 'b', ''})\n"
                  "return #r .. ':' .. table.concat(r, ',')"),
              "3:a,b,");
    EXPECT_EQ(Run("local r = CS.ScriptTest.Settings.Upper({x = '1', y = '2'})\nreturn r.x .. r.y"), "1!2!");
    // A number among strings, a string instead of a table, a number as map key and a number as map
    // value: the whole argument is refused, with no conversion and no skipping of entries.
    for (const char* bad :
         {"CS.ScriptTest.Settings.Split({'a', 2})", "CS.ScriptTest.Settings.Split('a')",
          "CS.ScriptTest.Settings.Upper({[1] = 'a'})", "CS.ScriptTest.Settings.Upper({x = 1})"})
    {
        // An outcome that does not start with "ok:" means that the call raised an error.
        EXPECT_NE(Outcome(bad).rfind("ok:", 0), 0u) << bad;
    }
}

TEST_F(Binder, AnIndexerAnswersTheKeysThatNameNoMember)
{
    // Entry 1 comes from the default contents, entry 2 is stored through Put, and Count is found
    // as a member before the indexer is asked.
    EXPECT_EQ(Run("local s = CS.ScriptTest.Slots()\n"
                  "s[2] = 'two'\n"
                  "return s[1] .. ' ' .. s[2] .. ' ' .. s.Count"),
              "one two 2");
    // Derived classes inherit it; the indexer's own errors and conversions are those of a call.
    EXPECT_EQ(Run("local s = CS.ScriptTest.NamedSlots()\nreturn s[1]"), "one");
    // The exception thrown by At crosses as the error of an ordinary bound call.
    EXPECT_NE(Outcome("CS.ScriptTest.Slots()[3]").find("no slot 3"), std::string::npos);
    // 'x' names no member, so it goes to the indexer as a key and fails the conversion to int.
    EXPECT_NE(Outcome("CS.ScriptTest.Slots()['x']").find("number expected"), std::string::npos);
    // Names of members stay members: a read-only property is not written through the indexer.
    EXPECT_NE(Outcome("(function() CS.ScriptTest.Slots().Count = 5 end)()").find("read-only"),
              std::string::npos);
    // A class without an indexer still refuses unknown names.
    EXPECT_NE(Outcome("(function() CS.ScriptTest.Square().nothing = 1 end)()").find("has no member"),
              std::string::npos);
}
