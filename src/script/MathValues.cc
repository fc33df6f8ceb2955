// MathValues: the metamethods are plain C functions over ValueBoxes. Their frames hold no C++
// object with a destructor, so the Lua errors they raise (a wrong operand, no memory) may leave
// them as they leave any C function. Fields of floats are read and written there directly (the
// common case); every other member goes through the class binder.
#include "kestrel/script/MathValues.h"

#include <array>
#include <charconv>
#include <cstring>
#include <utility>

#include "kestrel/engine/math/Mathf.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/LuaEnv.h"

namespace Script
{

namespace
{

using Engine::Bounds;
using Engine::Mathf;
using Engine::Matrix4x4;
using Engine::Plane;
using Engine::Quaternion;
using Engine::Ray;
using Engine::Rect;
using Engine::Vector2;
using Engine::Vector3;
using Engine::Vector4;

// An empty field list, for types whose members go through getters and setters: the loops over
// kFields in Index and NewIndex then run zero times.
template <class T>
using FloatFields = std::array<std::pair<const char*, float T::*>, 0>;

// Text built in a fixed buffer: a frame that may see a Lua error holds no heap object.
class Text
{
public:
    // Appends the whole string or nothing. m_Size never exceeds the size of the buffer, so the
    // subtraction cannot wrap.
    void Put(const char* s)
    {
        const size_t length = std::strlen(s);
        if (length <= sizeof(m_Buffer) - m_Size)
        {
            std::memcpy(m_Buffer + m_Size, s, length);
            m_Size += length;
        }
    }
    // Fixed notation keeps the number of decimals constant: 1.5 with two decimals becomes "1.50".
    void Put(float v, int decimals)
    {
        const auto r = std::to_chars(m_Buffer + m_Size, m_Buffer + sizeof(m_Buffer), v,
                                     std::chars_format::fixed, decimals);
        // When the digits do not fit, to_chars reports an error and may leave partial bytes
        // behind; m_Size stays as it was, so Push leaves them out.
        if (r.ec == std::errc{})
        {
            m_Size = static_cast<size_t>(r.ptr - m_Buffer);
        }
    }
    // "(a, b, c)"
    template <size_t N>
    void Tuple(const std::array<float, N>& values, int decimals)
    {
        Put("(");
        for (size_t i = 0; i < N; ++i)
        {
            Put(values[i], decimals);
            // For the values 1 and 2 with two decimals, i = 0 adds "1.00, " and i = 1 adds
            // "2.00)", which gives "(1.00, 2.00)".
            Put(i + 1 < N ? ", " : ")");
        }
    }
    // The length is passed because the buffer has no terminating zero. Lua copies the bytes, so
    // the buffer may end with its frame.
    void Push(lua_State* L) const { lua_pushlstring(L, m_Buffer, m_Size); }

private:
    // Left uninitialised: only the first m_Size bytes count. A matrix needs the most room: the
    // largest float has 39 digits, so with sign, point and five decimals an element takes up to 46
    // characters, and 16 of them with 15 separators come to 751.
    char m_Buffer[1024];
    size_t m_Size = 0;
};

// Accepts real Lua numbers only; lua_tonumber alone would also convert a string such as "2". When
// it returns false, out keeps its old value.
bool NumberAt(lua_State* L, int idx, float& out)
{
    if (lua_type(L, idx) != LUA_TNUMBER)
    {
        return false;
    }
    out = Convert::ToFloat(lua_tonumber(L, idx));
    return true;
}

// Lua passes operands in the order they were written, so slots 1 and 2 are the left and right
// sides. Both types are named because either may be the wrong one.
int BadOperands(lua_State* L, const char* op, const char* type)
{
    return luaL_error(L, "bad operands for '%s' of %s: %s and %s", op, type, Convert::TypeNameAt(L, 1),
                      Convert::TypeNameAt(L, 2));
}

// Gives a reference into the box, not a copy, which is what lets NewIndex write through it. It
// holds only while the box stays alive, as it does while it is an argument on the stack.
template <class T>
T& ArgAt(lua_State* L, int idx, const char* type)
{
    T* v = ValueBox<T>::At(L, idx);
    if (v == nullptr)
    {
        // luaL_error leaves the function and does not come back, so the dereference below is
        // reached only with a non-null pointer.
        luaL_error(L, "bad argument #%d to %s: %s expected, got %s", idx, type, type,
                   Convert::TypeNameAt(L, idx));
    }
    return *v;
}

// What each type declares: its Lua name, its float fields, how Lua arguments make one, and its text.
template <class T>
struct Value;

// Up to N numbers for the first fields (at least `least` of them, or none); the rest as default.
template <class T, size_t N>
T FromNumbers(lua_State* L, int first, int count,
              const std::array<std::pair<const char*, float T::*>, N>& fields, int least, const char* type)
{
    // For Vector3, N is 3 and least is 2: zero, two or three numbers pass, one or four raise.
    // Where least equals N, as for Rect, it is none or all. The upper bound also keeps the index
    // into fields within range.
    if (count != 0 && (count < least || count > static_cast<int>(N)))
    {
        luaL_error(L, "%s takes 0 or %d to %d numbers, got %d arguments", type, least, static_cast<int>(N),
                   count);
    }
    // Fields past count keep what T{} gave them: Vector3(1, 2) sets x and y and leaves z alone.
    T value{};
    for (int i = 0; i < count; ++i)
    {
        float f = 0;
        if (!NumberAt(L, first + i, f))
        {
            // The message counts from the first number, not from the stack slot: with first = 2, a
            // bad value in slot 3 has i = 1 and is reported as #2.
            luaL_error(L, "bad argument #%d to %s: number expected, got %s", i + 1, type,
                       Convert::TypeNameAt(L, first + i));
        }
        value.*(fields[static_cast<size_t>(i)].second) = f;
    }
    return value;
}

// The order of kFields is also the order of the constructor's arguments, here and in the other
// types that use FromNumbers. Reordering the entries would change what Vector2(1, 2) means to
// scripts.
template <>
struct Value<Vector2>
{
    static constexpr const char* kName = "Engine.Vector2";
    static constexpr std::array<std::pair<const char*, float Vector2::*>, 2> kFields{
        {{"x", &Vector2::x}, {"y", &Vector2::y}}};
    static Vector2 Make(lua_State* L, int first, int count)
    {
        return FromNumbers(L, first, count, kFields, 2, kName);
    }
    static void Write(Text& t, const Vector2& v) { t.Tuple(std::array{v.x, v.y}, 2); }
};

template <>
struct Value<Vector3>
{
    static constexpr const char* kName = "Engine.Vector3";
    static constexpr std::array<std::pair<const char*, float Vector3::*>, 3> kFields{
        {{"x", &Vector3::x}, {"y", &Vector3::y}, {"z", &Vector3::z}}};
    static Vector3 Make(lua_State* L, int first, int count)
    {
        return FromNumbers(L, first, count, kFields, 2, kName);
    }
    static void Write(Text& t, const Vector3& v) { t.Tuple(std::array{v.x, v.y, v.z}, 2); }
};

// Two or three numbers are enough here as well; z and w, or w alone, then keep their defaults.
template <>
struct Value<Vector4>
{
    static constexpr const char* kName = "Engine.Vector4";
    static constexpr std::array<std::pair<const char*, float Vector4::*>, 4> kFields{
        {{"x", &Vector4::x}, {"y", &Vector4::y}, {"z", &Vector4::z}, {"w", &Vector4::w}}};
    static Vector4 Make(lua_State* L, int first, int count)
    {
        return FromNumbers(L, first, count, kFields, 2, kName);
    }
    static void Write(Text& t, const Vector4& v) { t.Tuple(std::array{v.x, v.y, v.z, v.w}, 2); }
};

template <>
struct Value<Quaternion>
{
    static constexpr const char* kName = "Engine.Quaternion";
    static constexpr std::array<std::pair<const char*, float Quaternion::*>, 4> kFields{
        {{"x", &Quaternion::x}, {"y", &Quaternion::y}, {"z", &Quaternion::z}, {"w", &Quaternion::w}}};
    // No numbers: identity.
    static Quaternion Make(lua_State* L, int first, int count)
    {
        // With least at 4, Quaternion(0, 0, 1) raises instead of producing a rotation whose w was
        // never given.
        return FromNumbers(L, first, count, kFields, 4, kName);
    }
    // Five decimals where the vectors use two: a turn of half a degree has an axis component of
    // about 0.00436, which two decimals would show as 0.00.
    static void Write(Text& t, const Quaternion& q) { t.Tuple(std::array{q.x, q.y, q.z, q.w}, 5); }
};

template <>
struct Value<Rect>
{
    static constexpr const char* kName = "Engine.Rect";
    static constexpr std::array<std::pair<const char*, float Rect::*>, 4> kFields{
        {{"x", &Rect::x}, {"y", &Rect::y}, {"width", &Rect::width}, {"height", &Rect::height}}};
    static Rect Make(lua_State* L, int first, int count)
    {
        return FromNumbers(L, first, count, kFields, 4, kName);
    }
    // Rect(1, 2, 3, 4) reads "(x:1.00, y:2.00, width:3.00, height:4.00)".
    static void Write(Text& t, const Rect& r)
    {
        t.Put("(x:");
        t.Put(r.x, 2);
        t.Put(", y:");
        t.Put(r.y, 2);
        t.Put(", width:");
        t.Put(r.width, 2);
        t.Put(", height:");
        t.Put(r.height, 2);
        t.Put(")");
    }
};

template <>
struct Value<Matrix4x4>
{
    static constexpr const char* kName = "Engine.Matrix4x4";
    // The order here affects only the search by name. Make takes column vectors and does not go
    // through FromNumbers, so no argument order hangs on it.
    static constexpr std::array<std::pair<const char*, float Matrix4x4::*>, 16> kFields{{
        {"m00", &Matrix4x4::m00},
        {"m10", &Matrix4x4::m10},
        {"m20", &Matrix4x4::m20},
        {"m30", &Matrix4x4::m30},
        {"m01", &Matrix4x4::m01},
        {"m11", &Matrix4x4::m11},
        {"m21", &Matrix4x4::m21},
        {"m31", &Matrix4x4::m31},
        {"m02", &Matrix4x4::m02},
        {"m12", &Matrix4x4::m12},
        {"m22", &Matrix4x4::m22},
        {"m32", &Matrix4x4::m32},
        {"m03", &Matrix4x4::m03},
        {"m13", &Matrix4x4::m13},
        {"m23", &Matrix4x4::m23},
        {"m33", &Matrix4x4::m33},
    }};
    // No arguments: the zero matrix; four Vector4: the columns.
    static Matrix4x4 Make(lua_State* L, int first, int count)
    {
        Matrix4x4 m;
        if (count != 0 && count != 4)
        {
            luaL_error(L, "%s takes no arguments or four column vectors, got %d", kName, count);
        }
        // With no arguments the loop does not run and m is returned as it was constructed.
        for (int c = 0; c < count; ++c)
        {
            const Vector4& column = ArgAt<Vector4>(L, first + c, kName);
            // The argument number becomes the second index: the fourth vector, c = 3, fills m(0,
            // 3) to m(3, 3).
            m(0, c) = column.x;
            m(1, c) = column.y;
            m(2, c) = column.z;
            m(3, c) = column.w;
        }
        return m;
    }
    static void Write(Text& t, const Matrix4x4& m)
    {
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
            {
                t.Put(m(row, column), 5);
                // Tabs separate columns and line breaks separate rows. The last element, row 3 and
                // column 3, gets neither, so the text does not end in a line break.
                t.Put(column < 3 ? "\t" : (row < 3 ? "\n" : ""));
            }
        }
    }
};

template <>
struct Value<Ray>
{
    static constexpr const char* kName = "Engine.Ray";
    static constexpr FloatFields<Ray> kFields{};
    static Ray Make(lua_State* L, int first, int count)
    {
        // Zero arguments raise as well: unlike the vectors and Bounds, a Ray has no default form
        // in Lua.
        if (count != 2)
        {
            luaL_error(L, "%s takes an origin and a direction, got %d arguments", kName, count);
        }
        return Ray(ArgAt<Vector3>(L, first, kName), ArgAt<Vector3>(L, first + 1, kName));
    }
    static void Write(Text& t, const Ray& r)
    {
        t.Put("Origin: ");
        // The Vector3 writer appends to the same Text, so both parts come out as tuples with two
        // decimals.
        Value<Vector3>::Write(t, r.origin());
        t.Put(", Dir: ");
        Value<Vector3>::Write(t, r.direction());
    }
};

template <>
struct Value<Bounds>
{
    static constexpr const char* kName = "Engine.Bounds";
    static constexpr FloatFields<Bounds> kFields{};
    static Bounds Make(lua_State* L, int first, int count)
    {
        if (count != 0 && count != 2)
        {
            luaL_error(L, "%s takes a center and a size, got %d arguments", kName, count);
        }
        return count == 0 ? Bounds()
                          : Bounds(ArgAt<Vector3>(L, first, kName), ArgAt<Vector3>(L, first + 1, kName));
    }
    // The text gives the extents, while the constructor's second argument is a size, so the
    // printed numbers cannot be passed back to Bounds(center, size) as they stand.
    static void Write(Text& t, const Bounds& b)
    {
        t.Put("Center: ");
        Value<Vector3>::Write(t, b.center());
        t.Put(", Extents: ");
        Value<Vector3>::Write(t, b.extents());
    }
};

template <>
struct Value<Plane>
{
    static constexpr const char* kName = "Engine.Plane";
    static constexpr FloatFields<Plane> kFields{};
    // (normal, distance), (normal, point) or three points.
    static Plane Make(lua_State* L, int first, int count)
    {
        float d = 0;
        // The type of the second argument picks the form. Plane(n, 5) is built from a distance; in
        // Plane(n, p) the test fails and the point form below takes over. A string "5" is no
        // number to NumberAt, so it goes on to ArgAt and raises there.
        if (count == 2 && NumberAt(L, first + 1, d))
        {
            return Plane(ArgAt<Vector3>(L, first, kName), d);
        }
        if (count == 2)
        {
            return Plane(ArgAt<Vector3>(L, first, kName), ArgAt<Vector3>(L, first + 1, kName));
        }
        if (count == 3)
        {
            return Plane(ArgAt<Vector3>(L, first, kName), ArgAt<Vector3>(L, first + 1, kName),
                         ArgAt<Vector3>(L, first + 2, kName));
        }
        luaL_error(L, "%s takes a normal and a distance or a point, or three points; got %d arguments", kName,
                   count);
        // Not reached, since luaL_error does not return; it only gives this path a return value.
        return Plane();
    }
    static void Write(Text& t, const Plane& p)
    {
        t.Put("(normal:");
        Value<Vector3>::Write(t, p.normal());
        t.Put(", distance:");
        t.Put(p.distance(), 2);
        t.Put(")");
    }
};

// --- metamethods; upvalue 1 of the arithmetic ones is the type's own metatable

template <class T>
int Construct(lua_State* L)
{
    // Argument 1 is the class table.
    const T value = Value<T>::Make(L, 2, lua_gettop(L) - 1);
    // For Vector3(1, 2, 3) the stack holds the class table and three numbers: the top is 4, so
    // Make read 3 arguments from slot 2. The upvalue is the metatable that SetUpValueType gave
    // this closure.
    ValueBox<T>::Push(L, value, lua_upvalueindex(1));
    return 1;
}

// Tries the float fields, then the getters, then the methods, so a field is served without a
// further call and would win over a getter of the same name. A name found nowhere reads as nil
// instead of raising.
template <class T>
int Index(lua_State* L)
{
    const T& self = ArgAt<T>(L, 1, Value<T>::kName);
    // The type is tested first because lua_tolstring would convert a number key to a string in its
    // stack slot, and the table lookups below would then use the changed key.
    if (lua_type(L, 2) == LUA_TSTRING)
    {
        size_t length = 0;
        const char* key = lua_tolstring(L, 2, &length);
        for (const auto& [name, member] : Value<T>::kFields)
        {
            // The length test stops a key that merely begins like a field, such as "xy", from
            // matching "x", and keeps memcmp inside both strings.
            if (std::strlen(name) == length && std::memcmp(name, key, length) == 0)
            {
                lua_pushnumber(L, static_cast<lua_Number>(self.*member));
                return 1;
            }
        }
    }
    // upvalue 1: the getters, upvalue 2: the methods
    lua_pushvalue(L, 2);
    // On a miss the nil stays on the stack below the next lookup; that does no harm because only
    // the top value is returned.
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL)
    {
        // The getter is already on the stack, so pushing the value makes it the one argument of
        // the call.
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return 1;
    }
    lua_pushvalue(L, 2);
    // The method is returned, not called: v:Normalize() first indexes v with "Normalize" and then
    // calls the result with v as its first argument.
    lua_rawget(L, lua_upvalueindex(2));
    return 1;
}

// Writes into the box itself, so Lua variables that share the value see the change: after b = a,
// setting b.x = 5 also changes a.x. The float fields are tried first, then the setters; a name in
// neither raises.
template <class T>
int NewIndex(lua_State* L)
{
    T& self = ArgAt<T>(L, 1, Value<T>::kName);
    if (lua_type(L, 2) == LUA_TSTRING)
    {
        size_t length = 0;
        const char* key = lua_tolstring(L, 2, &length);
        for (const auto& [name, member] : Value<T>::kFields)
        {
            if (std::strlen(name) == length && std::memcmp(name, key, length) == 0)
            {
                float f = 0;
                // The number is checked before the field is touched, so a failed assignment leaves
                // the old value in place.
                if (!NumberAt(L, 3, f))
                {
                    return luaL_error(L, "field '%s' of %s takes a number, got %s", name, Value<T>::kName,
                                      Convert::TypeNameAt(L, 3));
                }
                self.*member = f;
                return 0;
            }
        }
    }
    // upvalue 1: the setters, upvalue 2: the getters
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL)
    {
        // A setter takes the value and the new content, in that order, and its results are
        // dropped.
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
        return 0;
    }
    lua_pushvalue(L, 2);
    // A getter without a setter marks a read-only member. For a Rect, r.xMin = 1 ends here because
    // xMin is bound with a getter alone, while r.x = 1 was already handled through kFields.
    const bool readable = lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL;
    // A key that is no string is named by its type: v[1] = 2 on a Vector3 reports that it has no
    // member 'number'.
    const char* name = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : luaL_typename(L, 2);
    if (readable)
    {
        return luaL_error(L, "member '%s' of '%s' is read-only", name, Value<T>::kName);
    }
    return luaL_error(L, "'%s' has no member '%s'", Value<T>::kName, name);
}

// Lua may call __eq for two userdata of different types when either of them has the metamethod. At
// then gives null for the foreign one, and the answer is false, not an error.
template <class T>
int Equal(lua_State* L)
{
    const T* a = ValueBox<T>::At(L, 1);
    const T* b = ValueBox<T>::At(L, 2);
    lua_pushboolean(L, a != nullptr && b != nullptr && *a == *b);
    return 1;
}

template <class T>
int ToString(lua_State* L)
{
    Text text;
    Value<T>::Write(text, ArgAt<T>(L, 1, Value<T>::kName));
    text.Push(L);
    return 1;
}

// Passed to Combine as a type, so one function body serves both operators: kSymbol names the
// operator in the error text and the call computes the result.
struct Plus
{
    static constexpr const char* kSymbol = "+";
    template <class T>
    T operator()(const T& a, const T& b) const
    {
        return a + b;
    }
};

struct Minus
{
    static constexpr const char* kSymbol = "-";
    template <class T>
    T operator()(const T& a, const T& b) const
    {
        return a - b;
    }
};

// Two values of T into one.
template <class T, class Op>
int Combine(lua_State* L)
{
    const T* a = ValueBox<T>::At(L, 1);
    const T* b = ValueBox<T>::At(L, 2);
    if (a == nullptr || b == nullptr)
    {
        // There is no mixed form: in v + 1 the second operand is no T, so the sum raises and names
        // both types.
        return BadOperands(L, Op::kSymbol, Value<T>::kName);
    }
    // The result gets a box of its own; the operands are read through const pointers and stay as
    // they were.
    ValueBox<T>::Push(L, Op{}(*a, *b), lua_upvalueindex(1));
    return 1;
}

// T.Dot(a, b) without the bound-call boundary: the loops of scripts call it per element.
template <class T>
int DotOf(lua_State* L)
{
    // The arguments start at slot 1, since scripts call Dot with a dot and no class table comes
    // before them.
    const T* a = ValueBox<T>::At(L, 1);
    const T* b = ValueBox<T>::At(L, 2);
    if (a == nullptr || b == nullptr)
    {
        // One argument is reported at a time; when both are wrong it is the first.
        const int bad = a == nullptr ? 1 : 2;
        return luaL_error(L, "bad argument #%d to %s.Dot: %s expected, got %s", bad, Value<T>::kName,
                          Value<T>::kName, Convert::TypeNameAt(L, bad));
    }
    lua_pushnumber(L, static_cast<lua_Number>(T::Dot(*a, *b)));
    return 1;
}

template <class T>
int Negate(lua_State* L)
{
    // Lua passes the operand of a unary minus twice, so reading slot 1 is enough.
    ValueBox<T>::Push(L, -ArgAt<T>(L, 1, Value<T>::kName), lua_upvalueindex(1));
    return 1;
}

// A vector by a number on either side (Vector2 also by a Vector2, component by component).
template <class T>
int Multiply(lua_State* L)
{
    // Operands keep their written order: v * 2 has the box in slot 1, while 2 * v has the number
    // there and the box in slot 2. Both layouts are therefore tried before the case of two
    // vectors.
    const T* a = ValueBox<T>::At(L, 1);
    const T* b = ValueBox<T>::At(L, 2);
    float n = 0;
    if (a != nullptr && NumberAt(L, 2, n))
    {
        ValueBox<T>::Push(L, *a * n, lua_upvalueindex(1));
    }
    else if (b != nullptr && NumberAt(L, 1, n))
    {
        ValueBox<T>::Push(L, n * *b, lua_upvalueindex(1));
    }
    else if constexpr (std::is_same_v<T, Vector2>)
    {
        // Neither layout with a number matched. For v * "2" the string counts as no number and b
        // is null, so the call raises.
        if (a == nullptr || b == nullptr)
        {
            return BadOperands(L, "*", Value<T>::kName);
        }
        ValueBox<T>::Push(L, *a * *b, lua_upvalueindex(1));
    }
    else
    {
        // Types other than Vector2 have no product of two vectors, so multiplying two Vector3
        // values also ends here.
        return BadOperands(L, "*", Value<T>::kName);
    }
    return 1;
}

// The vector must be on the left: v / 2 works, while for 2 / v the first pointer is null and the
// call raises. Vector2 also divides by another Vector2, component by component.
template <class T>
int Divide(lua_State* L)
{
    const T* a = ValueBox<T>::At(L, 1);
    float n = 0;
    if (a != nullptr && NumberAt(L, 2, n))
    {
        ValueBox<T>::Push(L, *a / n, lua_upvalueindex(1));
        return 1;
    }
    if constexpr (std::is_same_v<T, Vector2>)
    {
        const T* b = ValueBox<T>::At(L, 2);
        if (a != nullptr && b != nullptr)
        {
            ValueBox<T>::Push(L, *a / *b, lua_upvalueindex(1));
            return 1;
        }
    }
    return BadOperands(L, "/", Value<T>::kName);
}

// T after T, or T applied to a V: a rotation to a point, a matrix to a column.
template <class T, class V>
int Apply(lua_State* L)
{
    // T has to be the left operand. A Quaternion times a Vector3 works here; with the vector on
    // the left, Lua picks the vector's own __mul, and Multiply rejects the pair.
    const T* a = ValueBox<T>::At(L, 1);
    if (a != nullptr)
    {
        if (const T* b = ValueBox<T>::At(L, 2))
        {
            ValueBox<T>::Push(L, *a * *b, lua_upvalueindex(1));
            return 1;
        }
        if (const V* v = ValueBox<V>::At(L, 2))
        {
            // The result is a V, so the metatable in upvalue 1, which belongs to T, would be the
            // wrong one; this form of Push is given no metatable index.
            ValueBox<V>::Push(L, *a * *v);
            return 1;
        }
    }
    return BadOperands(L, "*", Value<T>::kName);
}

// Selects the arithmetic metamethods in SetUpValueType. Quaternion has four float fields like
// Vector4 but stays out, because its product goes through Apply and it gets no sum or division.
template <class T>
constexpr bool kIsVector =
    std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4>;

// The metatable of T's values, its constructor and its metamethods; the members T's binder added
// (getters, setters, methods) are found through the class's tables.
template <class T>
void SetUpValueType(LuaEnv& env)
{
    // T's binder must have run for this VM before, since the result of Find is used without a null
    // test. The four numbers copied from it are registry references to the class's tables.
    const ClassInfo* cls = env.State()->Classes().Find(TypeSlot<T>());
    const int getters = cls->getters;
    const int setters = cls->setters;
    const int methods = cls->methods;
    const int classTable = cls->classTable;
    LuaState::Entry entry(env.State());
    // The Lua calls that may raise, for instance for lack of memory, run inside this step. Protect
    // turns such an error into a status, which is thrown as a C++ exception only after the step
    // has been left.
    auto step = [&](lua_State* L) noexcept -> int
    {
        // Room for 12 keys: the six common to the value types, plus at most five operators for a
        // vector, make 11, so the table need not grow while it is filled.
        lua_createtable(L, 0, 12);
        const int mt = lua_gettop(L);
        // The name is pushed twice because each store pops one: lua_setfield takes the copy for
        // "__name", lua_rawsetp the original under the address of kValueNameKey, a key that no
        // string can equal.
        lua_pushstring(L, Value<T>::kName);
        lua_pushvalue(L, -1);
        lua_setfield(L, mt, "__name");
        lua_rawsetp(L, mt, &kValueNameKey);
        // The push order sets the upvalue numbers. Index expects getters as 1 and methods as 2;
        // NewIndex, below, expects setters as 1 and getters as 2. Swapping a pair would still
        // compile but search the wrong table.
        lua_rawgeti(L, LUA_REGISTRYINDEX, getters);
        lua_rawgeti(L, LUA_REGISTRYINDEX, methods);
        lua_pushcclosure(L, &Index<T>, 2);
        lua_setfield(L, mt, "__index");
        lua_rawgeti(L, LUA_REGISTRYINDEX, setters);
        lua_rawgeti(L, LUA_REGISTRYINDEX, getters);
        lua_pushcclosure(L, &NewIndex<T>, 2);
        lua_setfield(L, mt, "__newindex");
        // Equal and ToString return a boolean and a string, not a box, so they need no metatable
        // upvalue.
        lua_pushcfunction(L, &Equal<T>);
        lua_setfield(L, mt, "__eq");
        lua_pushcfunction(L, &ToString<T>);
        lua_setfield(L, mt, "__tostring");
        // Hands fn the metatable as upvalue 1, the place from which the arithmetic functions take
        // it when they box a result.
        auto withSelf = [&](lua_CFunction fn, const char* event)
        {
            lua_pushvalue(L, mt);
            lua_pushcclosure(L, fn, 1);
            lua_setfield(L, mt, event);
        };
        // Ray, Bounds, Plane and Rect match none of these branches and so have no arithmetic
        // metamethods of their own.
        if constexpr (kIsVector<T>)
        {
            withSelf(&Combine<T, Plus>, "__add");
            withSelf(&Combine<T, Minus>, "__sub");
            withSelf(&Negate<T>, "__unm");
            withSelf(&Multiply<T>, "__mul");
            withSelf(&Divide<T>, "__div");
        }
        else if constexpr (std::is_same_v<T, Quaternion>)
        {
            withSelf(&Apply<Quaternion, Vector3>, "__mul");
        }
        else if constexpr (std::is_same_v<T, Matrix4x4>)
        {
            withSelf(&Apply<Matrix4x4, Vector4>, "__mul");
        }
        // The class table is called to make a value.
        lua_rawgeti(L, LUA_REGISTRYINDEX, classTable);
        // Lua looks for __call in the metatable of the called value, so Construct goes there and
        // not into the class table. The class table must already have a metatable;
        // lua_getmetatable pushes nothing when there is none, and the indexes below would be off.
        lua_getmetatable(L, -1);
        lua_pushvalue(L, mt);
        lua_pushcclosure(L, &Construct<T>, 1);
        lua_setfield(L, -2, "__call");
        // Removes the class table and its metatable, which leaves mt on top as the value that
        // lua_rawsetp stores and pops.
        lua_pop(L, 2);
        // Stored last, so an error earlier in the step leaves no half-filled metatable under the
        // key. For Vector3 this is also the entry that Register tests.
        lua_rawsetp(L, LUA_REGISTRYINDEX, &ValueBox<T>::kKey);
        return 0;
    };
    const int status = Boundary::Protect(entry.L(), 0, 0, step);
    if (status != LUA_OK)
    {
        throw Boundary::PopError(entry.L(), status, false);
    }
}

// The class is bound under the same kName that the metatable and the error messages use. The
// returned binder is a temporary that lives to the end of the chain of calls made on it.
template <class T>
ClassBinder<T> Bind(LuaEnv& env)
{
    return ClassBinder<T>(env, Value<T>::kName);
}

void BindVectors(LuaEnv& env)
{
    // x and y are absent because Index and NewIndex serve them from kFields. The three SmoothDamp
    // entries share a name and differ in argument count: four, five or the full six.
    Bind<Vector2>(env)
        .StaticProperty("zero", &Vector2::zero)
        .StaticProperty("one", &Vector2::one)
        .StaticProperty("up", &Vector2::up)
        .StaticProperty("down", &Vector2::down)
        .StaticProperty("left", &Vector2::left)
        .StaticProperty("right", &Vector2::right)
        .Constant("kEpsilon", Vector2::kEpsilon)
        .Property("magnitude", &Vector2::magnitude)
        .Property("sqrMagnitude", &Vector2::sqrMagnitude)
        .Property("normalized", &Vector2::normalized)
        .Method("Normalize", &Vector2::Normalize)
        .StaticRaw("Dot", 2, &DotOf<Vector2>)
        .Static("Scale", &Vector2::Scale)
        .Static("Min", &Vector2::Min)
        .Static("Max", &Vector2::Max)
        .Static("Distance", &Vector2::Distance)
        .Static("Lerp", &Vector2::Lerp)
        .Static("LerpUnclamped", &Vector2::LerpUnclamped)
        .Static("ClampMagnitude", &Vector2::ClampMagnitude)
        .Static("Reflect", &Vector2::Reflect)
        .Static("Angle", &Vector2::Angle)
        .Static("SignedAngle", &Vector2::SignedAngle)
        .Static("MoveTowards", &Vector2::MoveTowards)
        .Static(
            "SmoothDamp",
            +[](Vector2 current, Vector2 target, Vector2& velocity, float smoothTime)
            {
                // The frame time is read at each call, not when the function is bound. Passing
                // infinity as the maximum speed leaves the motion without a speed limit.
                return Vector2::SmoothDamp(current, target, velocity, smoothTime, Mathf::Infinity,
                                           Engine::Time::deltaTime());
            })
        .Static(
            "SmoothDamp",
            +[](Vector2 current, Vector2 target, Vector2& velocity, float smoothTime, float maxSpeed) {
                return Vector2::SmoothDamp(current, target, velocity, smoothTime, maxSpeed,
                                           Engine::Time::deltaTime());
            })
        .Static("SmoothDamp", &Vector2::SmoothDamp);

    // Dot is bound through StaticRaw straight to DotOf, as it is for the other vectors and
    // Quaternion, while the remaining functions use the binder's ordinary Static.
    Bind<Vector3>(env)
        .StaticProperty("zero", &Vector3::zero)
        .StaticProperty("one", &Vector3::one)
        .StaticProperty("up", &Vector3::up)
        .StaticProperty("down", &Vector3::down)
        .StaticProperty("left", &Vector3::left)
        .StaticProperty("right", &Vector3::right)
        .StaticProperty("forward", &Vector3::forward)
        .StaticProperty("back", &Vector3::back)
        .Constant("kEpsilon", Vector3::kEpsilon)
        .Constant("kEpsilonNormalSqrt", Vector3::kEpsilonNormalSqrt)
        .Property("magnitude", &Vector3::magnitude)
        .Property("sqrMagnitude", &Vector3::sqrMagnitude)
        .Property("normalized", &Vector3::normalized)
        .Method("Normalize", &Vector3::Normalize)
        .StaticRaw("Dot", 2, &DotOf<Vector3>)
        .Static("Cross", &Vector3::Cross)
        .Static("Scale", &Vector3::Scale)
        .Static("Min", &Vector3::Min)
        .Static("Max", &Vector3::Max)
        .Static("Distance", &Vector3::Distance)
        .Static("Lerp", &Vector3::Lerp)
        .Static("LerpUnclamped", &Vector3::LerpUnclamped)
        .Static("ClampMagnitude", &Vector3::ClampMagnitude)
        .Static("Project", &Vector3::Project)
        .Static("ProjectOnPlane", &Vector3::ProjectOnPlane)
        .Static("Reflect", &Vector3::Reflect)
        .Static("Angle", &Vector3::Angle)
        .Static("SignedAngle", &Vector3::SignedAngle)
        .Static("MoveTowards", &Vector3::MoveTowards)
        .Static(
            "SmoothDamp",
            +[](Vector3 current, Vector3 target, Vector3& velocity, float smoothTime)
            {
                // velocity is a reference in the wrapper too; taken by value, what SmoothDamp
                // writes to it would be lost in a local copy.
                return Vector3::SmoothDamp(current, target, velocity, smoothTime, Mathf::Infinity,
                                           Engine::Time::deltaTime());
            })
        .Static(
            "SmoothDamp",
            +[](Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed) {
                return Vector3::SmoothDamp(current, target, velocity, smoothTime, maxSpeed,
                                           Engine::Time::deltaTime());
            })
        .Static("SmoothDamp", &Vector3::SmoothDamp);

    Bind<Vector4>(env)
        .StaticProperty("zero", &Vector4::zero)
        .StaticProperty("one", &Vector4::one)
        .Constant("kEpsilon", Vector4::kEpsilon)
        .Property("magnitude", &Vector4::magnitude)
        .Property("sqrMagnitude", &Vector4::sqrMagnitude)
        .Property("normalized", &Vector4::normalized)
        .Method("Normalize", &Vector4::Normalize)
        .StaticRaw("Dot", 2, &DotOf<Vector4>)
        .Static("Scale", &Vector4::Scale)
        .Static("Min", &Vector4::Min)
        .Static("Max", &Vector4::Max)
        .Static("Distance", &Vector4::Distance)
        .Static("Lerp", &Vector4::Lerp)
        .Static("LerpUnclamped", &Vector4::LerpUnclamped)
        .Static("Project", &Vector4::Project)
        .Static("MoveTowards", &Vector4::MoveTowards);
}

void BindRotations(LuaEnv& env)
{
    // Euler and Normalize are overloaded, so a cast has to pick each function. LookRotation needs
    // a wrapper for its short form because a function pointer carries no default argument.
    // Normalize as a method changes the value in place; the static one returns a new value.
    Bind<Quaternion>(env)
        .StaticProperty("identity", &Quaternion::identity)
        .Constant("kEpsilon", Quaternion::kEpsilon)
        .Property("eulerAngles", &Quaternion::eulerAngles)
        .Property("normalized", &Quaternion::normalized)
        .Method("Normalize", static_cast<void (Quaternion::*)()>(&Quaternion::Normalize))
        .Static("Euler", static_cast<Quaternion (*)(float, float, float)>(&Quaternion::Euler))
        .Static("Euler", static_cast<Quaternion (*)(Vector3)>(&Quaternion::Euler))
        .Static("AngleAxis", &Quaternion::AngleAxis)
        .Static(
            "LookRotation", +[](Vector3 forward) { return Quaternion::LookRotation(forward); })
        .Static("LookRotation", &Quaternion::LookRotation)
        .Static("FromToRotation", &Quaternion::FromToRotation)
        .Static("Slerp", &Quaternion::Slerp)
        .Static("SlerpUnclamped", &Quaternion::SlerpUnclamped)
        .Static("Lerp", &Quaternion::Lerp)
        .Static("LerpUnclamped", &Quaternion::LerpUnclamped)
        .Static("RotateTowards", &Quaternion::RotateTowards)
        .Static("Angle", &Quaternion::Angle)
        .Static("Inverse", &Quaternion::Inverse)
        .StaticRaw("Dot", 2, &DotOf<Quaternion>)
        .Static("Normalize", static_cast<Quaternion (*)(Quaternion)>(&Quaternion::Normalize));

    // Lua names are case-sensitive, so the property inverse and the static function Inverse stand
    // side by side. The elements m00 to m33 are not bound here, as kFields covers them.
    Bind<Matrix4x4>(env)
        .StaticProperty("identity", &Matrix4x4::identity)
        .StaticProperty("zero", &Matrix4x4::zero)
        .Property("inverse", &Matrix4x4::inverse)
        .Property("transpose", &Matrix4x4::transpose)
        .Property("determinant", &Matrix4x4::determinant)
        .Method("MultiplyPoint", &Matrix4x4::MultiplyPoint)
        .Method("MultiplyPoint3x4", &Matrix4x4::MultiplyPoint3x4)
        .Method("MultiplyVector", &Matrix4x4::MultiplyVector)
        .Method("GetColumn", &Matrix4x4::GetColumn)
        .Method("GetRow", &Matrix4x4::GetRow)
        .Method("SetColumn", &Matrix4x4::SetColumn)
        .Method("SetRow", &Matrix4x4::SetRow)
        .Static("TRS", &Matrix4x4::TRS)
        .Static("Translate", &Matrix4x4::Translate)
        .Static("Rotate", &Matrix4x4::Rotate)
        .Static("Scale", &Matrix4x4::Scale)
        .Static("Perspective", &Matrix4x4::Perspective)
        .Static("Ortho", &Matrix4x4::Ortho)
        .Static("LookAt", &Matrix4x4::LookAt)
        .Static("Inverse", &Matrix4x4::Inverse)
        .Static("Transpose", &Matrix4x4::Transpose)
        .Static("Determinant", &Matrix4x4::Determinant);
}

void BindShapes(LuaEnv& env)
{
    // Ray has an empty kFields, so origin and direction each need a getter and a setter here to be
    // readable and writable.
    Bind<Ray>(env)
        .Property("origin", &Ray::origin, &Ray::SetOrigin)
        .Property("direction", &Ray::direction, &Ray::SetDirection)
        .Method("GetPoint", &Ray::GetPoint);

    // The casts fix which overload scripts get: Encapsulate takes a point, Expand a single float,
    // and IntersectRay a ray with a plain true or false as its answer.
    Bind<Bounds>(env)
        .Property("center", &Bounds::center, &Bounds::SetCenter)
        .Property("extents", &Bounds::extents, &Bounds::SetExtents)
        .Property("size", &Bounds::size, &Bounds::SetSize)
        .Property("min", &Bounds::min, &Bounds::SetMin)
        .Property("max", &Bounds::max, &Bounds::SetMax)
        .Method("SetMinMax", &Bounds::SetMinMax)
        .Method("Encapsulate", static_cast<void (Bounds::*)(Vector3)>(&Bounds::Encapsulate))
        .Method("Expand", static_cast<void (Bounds::*)(float)>(&Bounds::Expand))
        .Method("Contains", &Bounds::Contains)
        .Method("Intersects", &Bounds::Intersects)
        .Method("ClosestPoint", &Bounds::ClosestPoint)
        .Method("SqrDistance", &Bounds::SqrDistance)
        .Method("IntersectRay", static_cast<bool (Bounds::*)(const Ray&) const>(&Bounds::IntersectRay));

    Bind<Plane>(env)
        .Property("normal", &Plane::normal, &Plane::SetNormal)
        .Property("distance", &Plane::distance, &Plane::SetDistance)
        .Method("SetNormalAndPosition", &Plane::SetNormalAndPosition)
        .Method("Set3Points", &Plane::Set3Points)
        .Method("GetDistanceToPoint", &Plane::GetDistanceToPoint)
        .Method("GetSide", &Plane::GetSide)
        .Method("ClosestPointOnPlane", &Plane::ClosestPointOnPlane);

    // These properties have getters only, so assigning to one raises the read-only error in
    // NewIndex. A script moves or resizes a Rect through x, y, width and height, which are float
    // fields.
    Bind<Rect>(env)
        .Property("xMin", &Rect::xMin)
        .Property("yMin", &Rect::yMin)
        .Property("xMax", &Rect::xMax)
        .Property("yMax", &Rect::yMax)
        .Property("position", &Rect::position)
        .Property("size", &Rect::size)
        .Property("center", &Rect::center)
        .Property("min", &Rect::min)
        .Property("max", &Rect::max)
        .Method("Contains", &Rect::Contains)
        .Method("Overlaps", &Rect::Overlaps)
        .Static("MinMaxRect", &Rect::MinMaxRect);
}

void BindMathf(LuaEnv& env)
{
    using F1 = float (*)(float);
    using F2 = float (*)(float, float);
    using F3 = float (*)(float, float, float);
    // Mathf has constants and static functions but no values, so it gets no value metatable. The
    // casts to F1, F2 and F3 choose the float overload with one, two or three parameters; a
    // variadic or integer version is not what scripts call.
    ClassBinder<Mathf>(env, "Engine.Mathf")
        .Constant("PI", Mathf::PI)
        .Constant("Deg2Rad", Mathf::Deg2Rad)
        .Constant("Rad2Deg", Mathf::Rad2Deg)
        .Constant("Epsilon", Mathf::Epsilon)
        .Constant("Infinity", Mathf::Infinity)
        .Constant("NegativeInfinity", Mathf::NegativeInfinity)
        .Static("Sin", static_cast<F1>(&Mathf::Sin))
        .Static("Cos", static_cast<F1>(&Mathf::Cos))
        .Static("Tan", static_cast<F1>(&Mathf::Tan))
        .Static("Asin", static_cast<F1>(&Mathf::Asin))
        .Static("Acos", static_cast<F1>(&Mathf::Acos))
        .Static("Atan2", static_cast<F2>(&Mathf::Atan2))
        .Static("Sqrt", static_cast<F1>(&Mathf::Sqrt))
        .Static("Abs", static_cast<F1>(&Mathf::Abs))
        .Static("Min", static_cast<F2>(&Mathf::Min))
        .Static("Max", static_cast<F2>(&Mathf::Max))
        .Static("Clamp", static_cast<F3>(&Mathf::Clamp))
        .Static("Clamp01", static_cast<F1>(&Mathf::Clamp01))
        .Static("Lerp", static_cast<F3>(&Mathf::Lerp))
        .Static("LerpUnclamped", static_cast<F3>(&Mathf::LerpUnclamped))
        .Static("LerpAngle", static_cast<F3>(&Mathf::LerpAngle))
        .Static("DeltaAngle", static_cast<F2>(&Mathf::DeltaAngle))
        .Static("Repeat", static_cast<F2>(&Mathf::Repeat))
        .Static("PingPong", static_cast<F2>(&Mathf::PingPong))
        .Static("Approximately", &Mathf::Approximately)
        .Static("SmoothStep", static_cast<F3>(&Mathf::SmoothStep))
        .Static("InverseLerp", static_cast<F3>(&Mathf::InverseLerp))
        .Static("MoveTowards", static_cast<F3>(&Mathf::MoveTowards))
        .Static("MoveTowardsAngle", static_cast<F3>(&Mathf::MoveTowardsAngle))
        .Static("Sign", static_cast<F1>(&Mathf::Sign));
}

}  // namespace

// LuaTypeRegistrar calls this for each math type it meets and for Mathf. The first call sets up
// the whole group; later ones for the same VM find the metatable of Vector3 and return.
void MathValues::Register(LuaEnv& env)
{
    {
        // The braces end this entry into the VM before the binders start their work.
        LuaState::Entry entry(env.State());
        const bool done = lua_rawgetp(entry.L(), LUA_REGISTRYINDEX, &ValueBox<Vector3>::kKey) == LUA_TTABLE;
        if (done)
        {
            return;
        }
    }
    // The classes are bound before the metatables are made, because SetUpValueType looks up each
    // class and puts its getter, setter and method tables into closures. A new value type needs a
    // line in both groups, in this order.
    BindVectors(env);
    BindRotations(env);
    BindShapes(env);
    BindMathf(env);
    SetUpValueType<Vector2>(env);
    SetUpValueType<Vector3>(env);
    SetUpValueType<Vector4>(env);
    SetUpValueType<Quaternion>(env);
    SetUpValueType<Matrix4x4>(env);
    SetUpValueType<Ray>(env);
    SetUpValueType<Bounds>(env);
    SetUpValueType<Plane>(env);
    SetUpValueType<Rect>(env);
}

}  // namespace Script
