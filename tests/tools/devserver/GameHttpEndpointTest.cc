// The devserver's HTTP game endpoint against the client's NetworkManager requests: signed Login,
// Data and Log requests accepted and answered in the game's forms, wrong ones refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <memory>

#include "devserver/Server.h"
#include "kestrel/online/Netutils.h"
#include "support/HttpTestSupport.h"

namespace DevServerTest
{
namespace
{

using DevServer::GameHttpEndpoint;
using KTOV_Lumen::Slot::NetworkManager;
using KTOV_Lumen::Slot::SendMessageType;
using OnlineTest::Str;
using OnlineTest::Vec;
using ::testing::HasSubstr;

// Serialized RawPacket with one metadata entry, "user=" plus the name, and the uri "login". The
// entry is plain text, so the name goes in exactly as given.
std::string LoginBody(const std::string& user)
{
    Netutils::RawPacket packet;
    packet.add_metadata("user=" + user);
    packet.mutable_rawany()->set_uri("login");
    return packet.SerializeAsString();
}

// Reads a refusal's body as an ErrorResponse. The && keeps an empty optional from being
// dereferenced. A missing or unreadable body records a failure without ending the test, and the
// caller then compares a default message.
Netutils::ErrorResponse ErrorOf(const std::optional<std::vector<uint8_t>>& data)
{
    Netutils::ErrorResponse error;
    EXPECT_TRUE(data && error.ParseFromArray(data->data(), int(data->size())));
    return error;
}

// Each test gets a devserver of its own. The inherited Make builds and signs a client request,
// SendAndFinish runs it to its end and leaves the result in outcome, which the next request
// overwrites, so a test checks outcome before it sends again.
class GameHttpTest : public OnlineTest::HttpTest
{
protected:
    void SetUp() override
    {
        HttpTest::SetUp();
        // Default options leave the port at 0, so the tests ask the running server for its address
        // and port.
        server = std::make_unique<DevServer::Server>(DevServer::ServerOptions());
        server->Start();
    }

    void TearDown() override
    {
        // The reverse of SetUp: the server goes first, while what the base class set up is still
        // there.
        server.reset();
        HttpTest::TearDown();
    }

    // The two parts are joined as they are, with no separator added between them.
    std::string Url(const char* path) const { return server->BaseUrl() + path; }

    // A login through the client's request; the token the server issued.
    std::string Login(const std::string& user = "alice")
    {
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // cannot stand in a function that returns a string.
        EXPECT_TRUE(
            SendAndFinish(Make(SendMessageType::Login, LoginBody(user), Url(GameHttpEndpoint::kLoginPath))));
        EXPECT_EQ(outcome.path, "success");
        Netutils::RawPacket reply;
        // The tests run left to right: data must exist before it is parsed, and the entry count
        // must be 2 before entry 1 is read below. On failure the caller gets an empty token.
        if (!outcome.data ||
            !reply.ParseFromArray(outcome.data->data(), static_cast<int>(outcome.data->size())) ||
            reply.metadata_size() != 2)
        {
            ADD_FAILURE() << "no login answer";
            return "";
        }
        // Entry 1 has the form "token=<value>", and its first 6 characters are the name and the
        // equals sign: "token=ab12" gives "ab12".
        return reply.metadata(1).substr(6);
    }

    std::unique_ptr<DevServer::Server> server;
};

TEST_F(GameHttpTest, SignedLoginDataAndLogRequestsAreAnswered)
{
    const std::string token = Login();
    // Stops here when the login failed, since the Data requests below cannot succeed without an
    // issued token.
    ASSERT_EQ(token.size(), 32u);

    // Data: the payload comes back, scrambled on the wire and unscrambled by the client.
    const std::string payload = std::string("\x08\x96\x01 data \xFF", 10);
    // The payload's length of 10 is given explicitly and its bytes 0x96 and 0xFF are not ASCII, so
    // a text conversion on the way would show. The offset of -42 checks that a negative one is
    // signed and read alike on both sides.
    ASSERT_TRUE(
        SendAndFinish(Make(SendMessageType::Data, payload, Url(GameHttpEndpoint::kDataPath), -42, token)));
    EXPECT_EQ(outcome.path, "success");
    ASSERT_TRUE(outcome.data);
    EXPECT_EQ(Str(*outcome.data), payload);
    // The headers arrive flattened into one text of "name#value;" entries. This value has a
    // semicolon of its own before charset, so splitting the text at semicolons would not recover
    // it.
    EXPECT_THAT(outcome.headers, HasSubstr("Content-Type#application/x-protobuf;charset=UTF-8;"));

    // An empty Data body: an empty answer, which the client hands on as nothing.
    ASSERT_TRUE(SendAndFinish(Make(SendMessageType::Data, "", Url(GameHttpEndpoint::kDataPath), 0, token)));
    EXPECT_EQ(outcome.path, "success");
    // Success does not imply data: the optional is empty here, so it has to be tested before it is
    // read.
    EXPECT_FALSE(outcome.data);

    // Log: JSON in, JSON out, never scrambled.
    ASSERT_TRUE(SendAndFinish(
        Make(SendMessageType::Log, R"({"event":"boot","step":1})", Url(GameHttpEndpoint::kLogPath))));
    EXPECT_EQ(outcome.path, "success");
    ASSERT_TRUE(outcome.data);
    // Compared as text, so the order of the keys and the absence of spaces count too.
    EXPECT_EQ(Str(*outcome.data), R"({"code":0,"message":"ok"})");
}

TEST_F(GameHttpTest, WronglySignedRequestsAreRefusedWith403)
{
    // The token is a real one, so the Data cases can fail only on the signature and not with the
    // 401 an unknown token gets.
    const std::string token = Login();
    struct Case
    {
        const char* name;
        SendMessageType type;
        const char* path;
        std::string body;
        // Runs after Make has signed the request, so the signature still belongs to the value that
        // was there before.
        std::function<void(KTOV_Lumen::Slot::KTOV_LumenHTTPRequest&)> spoil;
    };
    // Replaces only the signature; the rest stays as it was signed.
    auto wrongSign = [](KTOV_Lumen::Slot::KTOV_LumenHTTPRequest& r)
    { r.SetHeader("Sign", "Q2c9PT09PT09PT09PT09PQ=="); };
    // Each message type gets a wrong Sign and a change to something the Sign covers. The changed
    // values keep a valid form: the time and offset are still numbers, the nonce keeps its prefix,
    // and the new body is properly encrypted. The refusal is therefore 403 for the signature and
    // not 400 for a malformed request.
    const std::vector<Case> cases = {
        {"login, wrong sign", SendMessageType::Login, GameHttpEndpoint::kLoginPath, LoginBody("bob"),
         wrongSign},
        {"login, time changed after signing", SendMessageType::Login, GameHttpEndpoint::kLoginPath,
         LoginBody("bob"),
         [](auto& r)
         { r.SetHeader("Timestamp", std::to_string(std::stoll(*r.GetHeader("Timestamp")) + 1)); }},
        {"data, wrong sign", SendMessageType::Data, GameHttpEndpoint::kDataPath, "abc", wrongSign},
        {"data, offset changed after signing", SendMessageType::Data, GameHttpEndpoint::kDataPath, "abc",
         [](auto& r) { r.SetHeader("Offset", "8"); }},
        {"data, body changed after signing", SendMessageType::Data, GameHttpEndpoint::kDataPath, "abc",
         [](auto& r) { r.SetRawData(NetworkManager::EncryptData(Vec("abd"))); }},
        {"log, wrong sign", SendMessageType::Log, GameHttpEndpoint::kLogPath, "{}", wrongSign},
        {"log, nonce changed after signing", SendMessageType::Log, GameHttpEndpoint::kLogPath, "{}",
         [](auto& r) { r.SetHeader("Nonce", *r.GetHeader("Nonce") + "1"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The offset is 7 so that the case which writes 8 really changes it.
        auto request = Make(c.type, c.body, Url(c.path), 7, token);
        c.spoil(*request);
        ASSERT_TRUE(SendAndFinish(request));
        // A refusal ends on the "response" path instead of "success", with its status and body
        // still handed on.
        EXPECT_EQ(outcome.path, "response");
        EXPECT_EQ(outcome.status, 403);
        // A refusal takes the form of the request's own kind: JSON for Log, a serialized
        // ErrorResponse for Login and Data.
        if (c.type == SendMessageType::Log)
        {
            ASSERT_TRUE(outcome.data);
            EXPECT_THAT(Str(*outcome.data),
                        HasSubstr(R"("code":1,"message":"The Sign header does not match)"));
        }
        else
        {
            Netutils::ErrorResponse error = ErrorOf(outcome.data);
            // The code is the same Unknown that a login without a user gets, so only the message
            // tells the two apart.
            EXPECT_EQ(error.code(), Netutils::Unknown);
            EXPECT_EQ(error.message(), "The Sign header does not match the request.");
        }
    }
}

TEST_F(GameHttpTest, DataNeedsATokenFromALoginAndLoginNeedsAUser)
{
    // The request is signed with the same unissued token it carries, so its signature matches and
    // the answer is 401 for the token, not 403.
    ASSERT_TRUE(
        SendAndFinish(Make(SendMessageType::Data, "abc", Url(GameHttpEndpoint::kDataPath), 0, "not-issued")));
    EXPECT_EQ(outcome.status, 401);
    EXPECT_EQ(ErrorOf(outcome.data).code(), Netutils::TokenCheckError);

    // A packet that parses and has the right uri but no metadata, so the missing user is the only
    // reason left to refuse it.
    Netutils::RawPacket noUser;
    noUser.mutable_rawany()->set_uri("login");
    ASSERT_TRUE(SendAndFinish(
        Make(SendMessageType::Login, noUser.SerializeAsString(), Url(GameHttpEndpoint::kLoginPath))));
    EXPECT_EQ(outcome.status, 400);
    EXPECT_EQ(ErrorOf(outcome.data).code(), Netutils::Unknown);
}

// Headers the client would never send, posted by hand with otherwise correct signatures.
TEST_F(GameHttpTest, MalformedHeadersAndBodiesAre400)
{
    const std::string token = Login();
    using Headers = std::map<std::string, std::string>;
    // One fixed time feeds both the Timestamp header and the nonce, so these are the same on each
    // run.
    const int64_t t = 1700000000123;
    // The nonce is the prefix, the time and a number run together: the prefix, then
    // 170000000012342.
    const std::string nonce = OnlineTest::kSignPrefix + std::to_string(t) + "42";
    // The signature is made over this encrypted text, the same bytes that are posted, and not over
    // "abc".
    const std::string data = Str(NetworkManager::EncryptData(Vec("abc")));
    // Gives a complete, correctly signed set on each call. The Offset header "3" and the 3 passed
    // to GetDataSign must stay equal, or the control case turns into a 403.
    auto dataHeaders = [&]
    {
        return Headers{{"Version", "1.0.0"},
                       {"Content-Type", GameHttpEndpoint::kProtobufType},
                       {"Accept", GameHttpEndpoint::kProtobufType},
                       {"Timestamp", std::to_string(t)},
                       {"Offset", "3"},
                       {"Token", token},
                       {"Sign", NetworkManager::GetDataSign(Vec(data), 3, token)}};
    };
    // The body is part of the signature, so a case must pass the same text here that it posts.
    auto logHeaders = [&](const std::string& body)
    {
        return Headers{{"Version", "1.0.0"},
                       {"Content-Type", GameHttpEndpoint::kJsonType},
                       {"Accept", GameHttpEndpoint::kJsonType},
                       {"Nonce", nonce},
                       {"Sign", NetworkManager::GetLogSign(Vec(body), nonce)}};
    };
    struct Case
    {
        const char* name;
        const char* path;
        Headers headers;
        std::string body;
        int status;
    };
    // The map is taken by value, so this changes a copy and leaves the other cases their own
    // headers.
    auto without = [](Headers h, const std::string& name)
    {
        h.erase(name);
        return h;
    };
    auto with = [](Headers h, const std::string& name, const std::string& value)
    {
        h[name] = value;
        return h;
    };
    // The two cases expecting 200 are controls: they show the handmade headers are right, so each
    // 400 comes from its one change. The bodies "a*c=" and "{oops" are signed as they stand, which
    // takes them past the signature to the body check. The nonce without its prefix no longer
    // matches its Sign either, yet expects 400, so its form is checked before the signature.
    const std::vector<Case> cases = {
        {"data as the client sends it", GameHttpEndpoint::kDataPath, dataHeaders(), data, 200},
        {"no Version", GameHttpEndpoint::kDataPath, without(dataHeaders(), "Version"), data, 400},
        {"Version 2.0.0", GameHttpEndpoint::kDataPath, with(dataHeaders(), "Version", "2.0.0"), data, 400},
        {"JSON content type", GameHttpEndpoint::kDataPath,
         with(dataHeaders(), "Content-Type", "application/json"), data, 400},
        {"Timestamp not a number", GameHttpEndpoint::kDataPath, with(dataHeaders(), "Timestamp", "12a"), data,
         400},
        {"no Offset", GameHttpEndpoint::kDataPath, without(dataHeaders(), "Offset"), data, 400},
        {"no Token", GameHttpEndpoint::kDataPath, without(dataHeaders(), "Token"), data, 400},
        {"no Sign", GameHttpEndpoint::kDataPath, without(dataHeaders(), "Sign"), data, 400},
        {"signed body that is not Base64", GameHttpEndpoint::kDataPath,
         with(dataHeaders(), "Sign", NetworkManager::GetDataSign(Vec("a*c="), 3, token)), "a*c=", 400},
        {"log as the client sends it", GameHttpEndpoint::kLogPath, logHeaders("[1]"), "[1]", 200},
        {"log nonce without the prefix", GameHttpEndpoint::kLogPath,
         with(logHeaders("[1]"), "Nonce", std::to_string(t) + "42"), "[1]", 400},
        {"signed log body that is not JSON", GameHttpEndpoint::kLogPath, logHeaders("{oops"), "{oops", 400},
    };
    httplib::Client client("127.0.0.1", server->HttpPort());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        httplib::Headers headers;
        std::string contentType;
        for (const auto& [name, value] : c.headers)
        {
            // Post takes the content type as an argument of its own, so it is kept out of the
            // header list.
            if (name == "Content-Type")
            {
                contentType = value;
            }
            else
            {
                headers.emplace(name, value);
            }
        }
        auto result =
            client.Post(c.path, headers, c.body, contentType.empty() ? "text/plain" : contentType.c_str());
        // The result is empty when no answer arrived at all, and reading its status would then be
        // invalid.
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
    }
}

TEST_F(GameHttpTest, MissingSettingsAre500NamingTheSetting)
{
    // Cleared while the server is already running, so the setting has to be looked up when a
    // request is handled.
    DataUtils::ClearDeploymentSettings();
    httplib::Client client("127.0.0.1", server->HttpPort());
    // The Sign "x" is no valid signature, yet 500 is expected and not 403: the missing setting is
    // reported before the signature is judged.
    httplib::Headers headers{
        {"Version", "1.0.0"}, {"Accept", "application/json"}, {"Nonce", "ktov1"}, {"Sign", "x"}};
    auto result = client.Post(GameHttpEndpoint::kLogPath, headers, "{}", "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 500);
    EXPECT_THAT(result->body, HasSubstr("SIGN_PREFIX is not set"));
}

}  // namespace
}  // namespace DevServerTest
