// OnlineLuaBindings: the class binder calls, one block per class.
#include "kestrel/online/OnlineLuaBindings.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "kestrel/online/ByteBuffer.h"
#include "kestrel/online/DataUtils.h"
#include "kestrel/online/KTOV_LumenHTTPRequest.h"
#include "kestrel/online/KtovTcpNetwork.h"
#include "kestrel/online/NativeAppMarket.h"
#include "kestrel/online/NativeDialog.h"
#include "kestrel/online/SendMessageType.h"
#include "kestrel/online/StreamBufferPool.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/EnumBinder.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTable.h"

namespace Networks
{

using CustomDataStruct::StreamBuffer;
using CustomDataStruct::StreamBufferPool;
using KTOV_Lumen::Slot::KTOV_LumenHTTPRequest;
using KTOV_Lumen::Slot::SendMessageType;
using Script::ClassBinder;
using Script::EnumBinder;
using Script::LuaValue;

namespace
{

using Bytes = std::vector<uint8_t>;
using Span = std::span<const uint8_t>;

// Publishes C++ classes to Lua and converts Lua tables to Java arguments. Register runs four
// helpers in turn, which chain names onto a ClassBinder or EnumBinder built on the same LuaEnv;
// the string beside a member is the name scripts use. Small adapters step in where a C++ signature
// does not suit Lua: they choose by argument type, return a copy instead of filling an argument,
// or give nil for a property that can just be written. JavaArgs stands apart from this and turns a
// Lua table into the typed values a Java call takes.
template <class T>
std::nullptr_t NoValue(const T&)
{
    return nullptr;
}

// Lua strings do not change: the copy that received the bytes is returned.
Bytes CopyBytes(Bytes copyTo, int offsetTo, Span copyFrom, int offsetFrom, int count)
{
    // copyTo was passed by value, so this fills a private copy. A script has to keep the result,
    // as in target = CopyBytes(target, ...), because the string it passed in stays as it was.
    DataUtils::CopyBytes(copyTo, offsetTo, copyFrom, offsetFrom, count);
    return copyTo;
}

// GetBuffer(size) and GetBuffer(streamBuffer) take one argument each; told apart by type.
Bytes GetBufferOne(const LuaValue& sizeOrStream)
{
    // A Lua number goes to the size overload and anything else is read as a StreamBuffer handle,
    // so the number has to be ruled out before the shared_ptr conversion. The string "16" is not
    // of number type and does not count as a size.
    if (sizeOrStream.Type() == LUA_TNUMBER)
    {
        return StreamBufferPool::GetBuffer(sizeOrStream.As<int>());
    }
    return StreamBufferPool::GetBuffer(*sizeOrStream.As<std::shared_ptr<StreamBuffer>>());
}

// ToArray, the pool's GetBuffer and ReadBytes are each bound twice under one name, with forms that
// differ in argument count. Two forms with the same count need a type test of their own, as in
// GetBufferOne.
void RegisterStreamBuffers(Script::LuaEnv& env)
{
    // The unary plus turns a lambda without captures into a plain function pointer, whose type
    // tells the binder the arguments and the result.
    ClassBinder<StreamBuffer>(env, "CustomDataStruct.StreamBuffer")
        .Constructor<int, bool, bool>()
        .Method("SetOperate", &StreamBuffer::SetOperate)
        .Property("size", &StreamBuffer::size)
        .Field("canWrite", &StreamBuffer::canWrite)
        .Field("canRead", &StreamBuffer::canRead)
        .Method("CopyFrom", &StreamBuffer::CopyFrom)
        .Method("Position", &StreamBuffer::Position)
        .Method("SetPosition", &StreamBuffer::SetPosition)
        .Method(
            "ToArray", +[](const StreamBuffer& b) { return b.ToArray(); })
        .Method(
            "ToArray", +[](const StreamBuffer& b, int start, int length) { return b.ToArray(start, length); })
        .Method(
            "GetBuffer", +[](const StreamBuffer& b) { return b.GetBuffer(); })
        .Method("ClearBuffer", &StreamBuffer::ClearBuffer)
        .Method("ResetStream", &StreamBuffer::ResetStream)
        .Method("Dispose", &StreamBuffer::Dispose);

    // No constructor is bound and the members are static, so scripts call the pool on the class
    // itself. RecycleBuffer takes its vector by value: the pool receives the array converted from
    // the Lua string, while the script's string stays as it was.
    ClassBinder<StreamBufferPool>(env, "CustomDataStruct.StreamBufferPool")
        .Static("GetStream", &StreamBufferPool::GetStream)
        .Static("RecycleStream", &StreamBufferPool::RecycleStream)
        .Static("GetBuffer", &GetBufferOne)
        .Static(
            "GetBuffer", +[](const std::shared_ptr<StreamBuffer>& b, int start, int length)
                         { return StreamBufferPool::GetBuffer(*b, start, length); })
        .Static(
            "DeepCopy",
            +[](const std::optional<Bytes>& bytes) -> std::optional<Bytes>
            {
                // A nil from Lua arrives as an empty optional and goes back as nil, so the pool's
                // DeepCopy is called just for a real array.
                if (!bytes)
                    return std::nullopt;
                return StreamBufferPool::DeepCopy(*bytes);
            })
        .Static(
            "RecycleBuffer", +[](Bytes buffer) { StreamBufferPool::RecycleBuffer(std::move(buffer)); })
        .Static("streamCount", &StreamBufferPool::streamCount)
        .Static("bufferCount", &StreamBufferPool::bufferCount);

    // ReadBytes is overloaded in C++, so its address is ambiguous until a static_cast names one
    // signature. If that signature changes, the binding stops compiling instead of picking another
    // overload.
    ClassBinder<Net::ByteBuffer>(env, "Net.ByteBuffer")
        .Constructor<>()
        .Constructor<Span>()
        .Method("WriteByte", &Net::ByteBuffer::WriteByte)
        .Method("WriteShort", &Net::ByteBuffer::WriteShort)
        .Method("WriteInt", &Net::ByteBuffer::WriteInt)
        .Method("WriteLong", &Net::ByteBuffer::WriteLong)
        .Method("WriteFloat", &Net::ByteBuffer::WriteFloat)
        .Method("WriteDouble", &Net::ByteBuffer::WriteDouble)
        .Method("WriteBytes", &Net::ByteBuffer::WriteBytes)
        .Method("WriteString", &Net::ByteBuffer::WriteString)
        .Method("ReadByte", &Net::ByteBuffer::ReadByte)
        .Method("ReadShort", &Net::ByteBuffer::ReadShort)
        .Method("ReadInt", &Net::ByteBuffer::ReadInt)
        .Method("ReadLong", &Net::ByteBuffer::ReadLong)
        .Method("ReadFloat", &Net::ByteBuffer::ReadFloat)
        .Method("ReadDouble", &Net::ByteBuffer::ReadDouble)
        .Method("ReadString", &Net::ByteBuffer::ReadString)
        .Method("ReadBytes", static_cast<Bytes (Net::ByteBuffer::*)()>(&Net::ByteBuffer::ReadBytes))
        .Method("ReadBytes", static_cast<Bytes (Net::ByteBuffer::*)(int)>(&Net::ByteBuffer::ReadBytes))
        .Method("Flush", &Net::ByteBuffer::Flush)
        .Method("ToBytes", &Net::ByteBuffer::ToBytes)
        .Method("Close", &Net::ByteBuffer::Close);
}

// The constructor is bound on KtovTcpNetwork and not on KtovNetworkBase, so a script creates the
// derived class and reaches Connect, Close or SendMessage through its Base link.
void RegisterChannel(Script::LuaEnv& env)
{
    EnumBinder<SOCKSTAT>(env, "Networks.SOCKSTAT")
        .Value("CLOSED", SOCKSTAT::CLOSED)
        .Value("CONNECTING", SOCKSTAT::CONNECTING)
        .Value("CONNECTED", SOCKSTAT::CONNECTED);

    // Properties bound with a getter alone, such as mStatus, mIp and mPort, are read-only to
    // scripts; the address is set through SetHostPort. The casts on the two timeout methods pick
    // the overload that takes an int.
    ClassBinder<KtovNetworkBase>(env, "Networks.KtovNetworkBase")
        // Handlers are set from Lua; a C++ callable cannot go back, so they read as nil.
        .Property("OnConnect", &NoValue<KtovNetworkBase>, &KtovNetworkBase::SetOnConnect)
        .Property("OnClosed", &NoValue<KtovNetworkBase>, &KtovNetworkBase::SetOnClosed)
        .Property("ReceivePkgHandle", &NoValue<KtovNetworkBase>, &KtovNetworkBase::SetReceivePkgHandle)
        .Property("mStatus", &KtovNetworkBase::Status)
        .Property("mIp", &KtovNetworkBase::Ip)
        .Property("mPort", &KtovNetworkBase::Port)
        .Property("mMaxBytesOnceSent", &KtovNetworkBase::MaxBytesOnceSent)
        .Property("mMaxReceiveBuffer", &KtovNetworkBase::MaxReceiveBuffer)
        .Property("ClientSocket", &KtovNetworkBase::ClientSocket)
        .Method("SetHostPort", &KtovNetworkBase::SetHostPort)
        .Method("Connect", &KtovNetworkBase::Connect)
        .Method("Close", &KtovNetworkBase::Close)
        .Method("Dispose", &KtovNetworkBase::Dispose)
        .Method("IsConnect", &KtovNetworkBase::IsConnect)
        .Method("UpdateNetwork", &KtovNetworkBase::UpdateNetwork)
        .Method("SendMessage", &KtovNetworkBase::SendMessage)
        .Method("RecvMessage", &KtovNetworkBase::RecvMessage)
        .Method("StartAllThread", &KtovNetworkBase::StartAllThread)
        .Method("StopAllThread", &KtovNetworkBase::StopAllThread)
        .Method("SetSkipClearSocket", &KtovNetworkBase::SetSkipClearSocket)
        .Method("ReceiveTimeout",
                static_cast<void (KtovNetworkBase::*)(int)>(&KtovNetworkBase::ReceiveTimeout))
        .Method("SendTimeout", static_cast<void (KtovNetworkBase::*)(int)>(&KtovNetworkBase::SendTimeout));

    ClassBinder<KtovTcpNetwork>(env, "Networks.KtovTcpNetwork")
        .Base<KtovNetworkBase>()
        .Constructor<int, int>()
        .Method("EncryptData", &KtovTcpNetwork::EncryptData)
        .Method("DecryptData", &KtovTcpNetwork::DecryptData)
        .Method("SendErrorMsg", &KtovTcpNetwork::SendErrorMsg)
        .Static("GetMessageConstLen", &KtovTcpNetwork::GetMessageConstLen);
}

// The request block binds no constructor, so a script works on a request it has been given: it
// sets the fields and LuaCallback, then calls Send.
void RegisterHttp(Script::LuaEnv& env)
{
    EnumBinder<SendMessageType>(env, "KTOV_Lumen.Slot.SendMessageType")
        .Value("Login", SendMessageType::Login)
        .Value("Data", SendMessageType::Data)
        .Value("Log", SendMessageType::Log);

    // The method lambdas fix the arguments a script passes and drop any result of the call. State
    // goes through ToString into a std::string, so scripts compare it with text and not with an
    // enum value.
    ClassBinder<KTOV_LumenHTTPRequest>(env, "KTOV_Lumen.Slot.KTOV_LumenHTTPRequest")
        .Property(
            "LuaCallback", &NoValue<KTOV_LumenHTTPRequest>,
            +[](KTOV_LumenHTTPRequest& r, KTOV_LumenHTTPRequest::LuaSuccessHandler h)
            { r.LuaCallback = std::move(h); })
        .Field("jsonString", &KTOV_LumenHTTPRequest::jsonString)
        .Field("url", &KTOV_LumenHTTPRequest::url)
        .Field("messageType", &KTOV_LumenHTTPRequest::messageType)
        .Method(
            "Send", +[](KTOV_LumenHTTPRequest& r) { r.Send(); })
        .Method(
            "Abort", +[](KTOV_LumenHTTPRequest& r) { r.Abort(); })
        .Method(
            "SetTimeout", +[](KTOV_LumenHTTPRequest& r, double s) { r.SetTimeout(s); })
        .Method(
            "SetConnectTimeout", +[](KTOV_LumenHTTPRequest& r, double s) { r.SetConnectTimeout(s); })
        .Property(
            "State", +[](const KTOV_LumenHTTPRequest& r) { return std::string(ToString(r.State())); })
        .Property(
            "Exception", +[](const KTOV_LumenHTTPRequest& r) { return r.Exception(); });

    // CopyBytes here is the adapter above, not DataUtils::CopyBytes, which would fill a converted
    // copy that the script could not see.
    ClassBinder<DataUtils>(env, "DataUtils")
        .Static("CopyBytes", &CopyBytes)
        .Static("StringToBytes", &DataUtils::StringToBytes)
        .Static("StringToUTFBytes", &DataUtils::StringToUTFBytes)
        .Static("BytesToString", &DataUtils::BytesToString)
        .Static("HttpGetInfo", &DataUtils::HttpGetInfo)
        .Static("GetBundleEncryptData", &DataUtils::GetBundleEncryptData);
}

// Unlike the other blocks, these two pass no name to the binder, so the Lua names of the classes
// are not set here.
void RegisterSdk(Script::LuaEnv& env)
{
    ClassBinder<NativeAppMarket>(env)
        .Static("OpenAppStore", &NativeAppMarket::OpenAppStore)
        .Static("OpenAppRate", &NativeAppMarket::OpenAppRate)
        .Static("OpenSupportToEmail", &NativeAppMarket::OpenSupportToEmail);
    ClassBinder<NativeDialog>(env).Static("Open", &NativeDialog::Open);
}

}  // namespace

// The bindings go into the env passed in, so another LuaEnv needs its own call. A new helper has
// to be added to this list to take effect.
void OnlineLuaBindings::Register(Script::LuaEnv& env)
{
    RegisterStreamBuffers(env);
    RegisterChannel(env);
    RegisterHttp(env);
    RegisterSdk(env);
}

// Keeps the order of the table: {7, "a", true} becomes the int32_t 7, the string "a" and the bool
// true. An element of another type throws, and the values gathered so far are discarded.
std::vector<Platform::JavaValue> OnlineLuaBindings::JavaArgs(const Script::LuaTable& args)
{
    std::vector<Platform::JavaValue> values;
    // Tested before Length, because a nil table stands for a call without arguments and has no
    // elements to count.
    if (args.IsNil())
    {
        return values;
    }
    const int64_t count = args.Length();
    values.reserve(static_cast<size_t>(count));
    // Lua arrays start at 1, so the loop includes count. A nil inside that range is not skipped
    // but reaches the default case and throws; skipping it would shift the later arguments by one
    // position.
    for (int64_t i = 1; i <= count; ++i)
    {
        const LuaValue value = args.Get<LuaValue>(i);
        // The C++ type given to emplace_back selects the alternative held by the JavaValue, and
        // SdkManager later derives the Java type from that alternative.
        switch (value.Type())
        {
            case LUA_TBOOLEAN:
                values.emplace_back(value.As<bool>());
                break;
            case LUA_TSTRING:
                values.emplace_back(value.As<std::string>());
                break;
            case LUA_TNUMBER:
            {
                const int64_t number = value.As<int64_t>();
                // 2147483647 still fits and is stored as int32_t; 2147483648 does not and stays
                // int64_t. Without the cast a small number would be stored as a long too.
                // SdkManager::LuaArgs widens a small number again where the listed parameter is a
                // long.
                if (std::in_range<int32_t>(number))
                {
                    values.emplace_back(static_cast<int32_t>(number));
                }
                else
                {
                    values.emplace_back(number);
                }
                break;
            }
            default:
                throw VEX::Kestrel::Core::ArgumentException(
                    "A Java argument must be an integer, a string or a boolean.", "args");
        }
    }
    return values;
}

}  // namespace Networks
