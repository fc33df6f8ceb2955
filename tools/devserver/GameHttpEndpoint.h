// GameHttpEndpoint: the devserver's HTTP game endpoint: Login, Data and Log POSTs checked as the
// game server checks them (headers and the three signatures) and answered in the game's forms.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "kestrel/online/SendMessageType.h"

namespace httplib
{
class Server;
}

namespace DevServer
{

class LoginService;

// Paths: kLoginPath, kDataPath and kLogPath, one per kind. Every request needs "Version" 1.0.0
// and the kind's "Content-Type" and "Accept". Login and Data need a decimal "Timestamp" and a
// "Sign" over the scrambled body as sent; Data also a decimal "Offset" and a "Token" that a login
// (over HTTP or TCP) issued. Log needs a "Nonce" of SIGN_PREFIX and digits and a "Sign" over the
// JSON body and the nonce; the body must be JSON.
// Answers: Login and Data always with a scrambled (XOR PUBLIC_KEY, Base64) protobuf body: 200
// with the login answer (LoginService) or, for Data, the request's payload echoed; otherwise a
// netutils.ErrorResponse with 400 (bad header or body, refused login), 401 (unknown token) or
// 403 (wrong Sign). Log answers JSON {"code":0,"message":"ok"}, or {"code":N,"message":...} with
// 400 or 403. Missing deployment settings give 500 naming the setting.
class GameHttpEndpoint
{
public:
    static constexpr const char* kLoginPath = "/game/login";
    static constexpr const char* kDataPath = "/game/data";
    static constexpr const char* kLogPath = "/game/log";
    static constexpr const char* kProtobufType = "application/x-protobuf;charset=UTF-8";
    static constexpr const char* kJsonType = "application/json";

    // The request's first value of a header (any case), or nothing.
    using HeaderLookup = std::function<std::optional<std::string>(const std::string& name)>;

    struct Reply
    {
        int status = 200;
        std::string contentType;
        std::string body;
    };

    explicit GameHttpEndpoint(LoginService& login);

    void Install(httplib::Server& server);
    Reply Handle(KTOV_Lumen::Slot::SendMessageType kind, const HeaderLookup& header, const std::string& body);

private:
    Reply HandleLog(const HeaderLookup& header, const std::string& body);
    Reply HandleScrambled(KTOV_Lumen::Slot::SendMessageType kind, const HeaderLookup& header,
                          const std::string& body);

    LoginService& m_Login;
};

}  // namespace DevServer
