// Redirects are followed only on the server the request was made to: a sign-in answered with
// "307 Location: <elsewhere>" must not post the password (or a download the session cookie)
// to another scheme, host or port.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/transport/ASIFormDataRequest.h"
#include "support/HttpTestServer.h"
#include "support/TempHome.h"

namespace oa {
namespace {

using test::HttpTestServer;

struct Elsewhere {
    const char* name;
    // The Location, with {home} and {other} standing for the two servers' ports.
    const char* location;
};

class RedirectTest : public ::testing::TestWithParam<Elsewhere> {
protected:
    void SetUp() override { ASIHTTPRequest::clearSession(); }

    std::string location() const {
        std::string text = GetParam().location;
        for (const auto& [key, port] : {std::pair{std::string("{home}"), home.port()},
                                        std::pair{std::string("{other}"), other.port()}}) {
            if (const auto at = text.find(key); at != std::string::npos) {
                text.replace(at, key.size(), std::to_string(port));
            }
        }
        return text;
    }

    HttpTestServer home;
    HttpTestServer other;
};

TEST_P(RedirectTest, ToAnotherServerIsRefusedAndNothingReachesIt) {
    home.setReply("/mobile/login.php", {307, {{"Location", location()}}, ""});
    other.setReply("/x", {200, {}, "stolen"});
    home.setReply("/x", {200, {}, "stolen"});

    auto login = ASIFormDataRequest::requestWithURL(home.url("/mobile/login.php"));
    login->setPostValue("USERNAME", "zhang");
    login->setPostValue("PASSWORD", "secret");
    login->startSynchronous();
    ASSERT_TRUE(login->error());
    EXPECT_EQ(login->error()->type, RequestErrorType::RedirectRefused);
    EXPECT_NE(login->error()->description.find("Redirect to another server refused: "),
              std::string::npos)
        << login->error()->description;

    test::TempHome dir;
    const auto file = dir.path() / "file.amr";
    auto download = ASIHTTPRequest::requestWithURL(home.url("/mobile/login.php"));
    download->setDownloadDestinationPath(file.string());
    download->startSynchronous();
    ASSERT_TRUE(download->error());
    EXPECT_EQ(download->error()->type, RequestErrorType::RedirectRefused);
    EXPECT_FALSE(std::filesystem::exists(file));

    EXPECT_EQ(other.connectionsAccepted(), 0);
    EXPECT_EQ(home.requests().size(), 2u);  // the two first requests, nothing followed
}

INSTANTIATE_TEST_SUITE_P(
    Locations, RedirectTest,
    ::testing::Values(Elsewhere{"OtherPort", "http://127.0.0.1:{other}/x"},
                      Elsewhere{"OtherPortNetworkPath", "//127.0.0.1:{other}/x"},
                      Elsewhere{"OtherHostName", "http://localhost:{home}/x"},
                      Elsewhere{"OtherScheme", "https://127.0.0.1:{home}/x"},
                      Elsewhere{"UserInfo", "http://zhang@127.0.0.1:{home}/x"},
                      Elsewhere{"UserInfoHidingTheHost",
                                "http://127.0.0.1:{home}@127.0.0.1:{other}/x"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SameServerRedirectTest, IsFollowedWithTheForm) {
    HttpTestServer server;
    server.setReply(
        "/mobile/login.php",
        {307,
         {{"Location", "http://127.0.0.1:" + std::to_string(server.port()) + "/mobile/in.php"}},
         ""});
    server.setReply("/mobile/in.php", {200, {}, "welcome"});
    auto login = ASIFormDataRequest::requestWithURL(server.url("/mobile/login.php"));
    login->setPostValue("USERNAME", "zhang");
    login->startSynchronous();
    ASSERT_FALSE(login->error()) << login->error()->description;
    EXPECT_EQ(login->responseString(), "welcome");
    const auto all = server.requests();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].body, "USERNAME=zhang");
}

}  // namespace
}  // namespace oa
