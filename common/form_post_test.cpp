#include "common/form_post.h"

#include <gtest/gtest.h>

#include "common/report_server.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "testsupport/fresh_machine.h"
#include "testsupport/hung_name_server.h"
#include "testsupport/loopback_http_server.h"

namespace vellora {
namespace {

using testsupport::LoopbackHttpServer;

const char kInternetSettings[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
// A name the resolver refuses by itself (an empty label), so that no test
// ever asks a name server.
const char kUnresolvable[] = "no-such-server..invalid";

const std::string kBody = "msg=line%0d%0a&serial=0&app=Vellora&build=080527&rmaj=2&rmin=58";

std::string expectedRequest(const std::string& target, const std::string& agent,
                            const std::string& host, const std::string& body) {
  return "POST " + target + " HTTP/1.0\r\nUser-Agent: " + agent + "\r\nHost: " + host +
         "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body + "\r\n\r\n";
}

class FormPostTest : public testsupport::FreshMachineTest {
 protected:
  void SetUp() override {
    machine.unsetEnv("http_proxy");
    machine.unsetEnv("no_proxy");
  }
  void setProxy(std::uint32_t enable, const std::string& server) {
    platform::RegKey key;
    ASSERT_EQ(key.create(platform::HKCU, kInternetSettings), platform::kRegOk);
    ASSERT_EQ(key.setDword("ProxyEnable", enable), platform::kRegOk);
    ASSERT_EQ(key.setString("ProxyServer", server), platform::kRegOk);
  }
  void setMachineValue(const std::string& name, const std::string& value) {
    platform::RegKey key;
    ASSERT_EQ(key.create(platform::HKLM, "SOFTWARE\\Norvale\\Vellora"), platform::kRegOk);
    ASSERT_EQ(key.setString(name, value), platform::kRegOk);
  }
  // The one request a server got.
  std::string received(const LoopbackHttpServer& server) {
    EXPECT_TRUE(server.waitForRequests(1, 5000));
    std::vector<std::string> requests = server.requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? std::string() : requests[0];
  }
};

TEST_F(FormPostTest, ADirectPostSendsTheRequestByteForByteAndReturnsTheReply) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.started());
  std::string reply = PostForm(server.address(), kPostMethod, kReportPath, kBody);
  EXPECT_EQ(reply, LoopbackHttpServer::kReply);
  // Content-Length counts the body alone, not the two line ends after it.
  EXPECT_EQ(received(server),
            expectedRequest("/err.asp", "Norvale_Agent", server.address(), kBody));
}

TEST_F(FormPostTest, ThroughAProxyTheRequestNamesTheReportServerInUrlAndHost) {
  const std::string host = "reports.example";
  std::string (*forms[])(const std::string&) = {
      [](const std::string& a) { return "http://" + a; },
      [](const std::string& a) { return a; },
      [](const std::string& a) { return "HTTP://" + a + "/"; },
  };
  for (auto form : forms) {
    LoopbackHttpServer proxy;
    ASSERT_TRUE(proxy.started());
    setProxy(1, form(proxy.address()));
    ASSERT_TRUE(ProxyEnabled(host));
    EXPECT_EQ(PostFormViaProxy(host, kPostMethod, ReportUrl(host), kBody),
              LoopbackHttpServer::kReply)
        << form(proxy.address());
    EXPECT_EQ(received(proxy),
              expectedRequest("http://reports.example/err.asp", "Norvale_Agent", host, kBody))
        << form(proxy.address());
  }
}

TEST_F(FormPostTest, ABareProxyNameMeansPort8080) {
  LoopbackHttpServer proxy(LoopbackHttpServer::Behaviour::kAnswer, 8080);
  if (!proxy.started()) GTEST_SKIP() << "port 8080 is taken on this machine";
  setProxy(1, "127.0.0.1");
  EXPECT_EQ(PostFormViaProxy("reports.example", kPostMethod, ReportUrl("reports.example"), kBody),
            LoopbackHttpServer::kReply);
  EXPECT_EQ(received(proxy), expectedRequest("http://reports.example/err.asp", "Norvale_Agent",
                                             "reports.example", kBody));
}

TEST_F(FormPostTest, TheInstallersPostHasItsOwnAgentAndNeverUsesTheProxy) {
  LoopbackHttpServer server;
  LoopbackHttpServer proxy;
  setProxy(1, proxy.address());
  std::string body = InstallerReportBody("Install failed\n");
  EXPECT_EQ(PostInstallForm(server.address(), kPostMethod, kReportPath, body),
            LoopbackHttpServer::kReply);
  EXPECT_EQ(received(server), expectedRequest("/err.asp", "VL_errorAgent", server.address(), body));
  EXPECT_TRUE(proxy.requests().empty());
}

TEST_F(FormPostTest, EachFailedStepHasItsText) {
  const std::string refused = "127.0.0.1:" + std::to_string(testsupport::refusedLoopbackPort());
  EXPECT_EQ(PostForm(refused, kPostMethod, kReportPath, kBody),
            "* *error*Norvale Agent could not connect to the Internet.*\r\n");
  EXPECT_EQ(PostInstallForm(refused, kPostMethod, kReportPath, kBody),
            refused + "...error in connect\r\n");

  EXPECT_EQ(PostForm(kUnresolvable, kPostMethod, kReportPath, kBody),
            "* *error*Norvale Agent could not resolve DNS.*\r\n");
  EXPECT_EQ(PostInstallForm(kUnresolvable, kPostMethod, kReportPath, kBody),
            std::string(kUnresolvable) + "...error in gethostbyname\r\n");

  LoopbackHttpServer resetting(LoopbackHttpServer::Behaviour::kReset);
  std::string text = PostForm(resetting.address(), kPostMethod, kReportPath, kBody);
  EXPECT_TRUE(text == "* *error*Norvale Agent was unable to receive data.*\r\n" ||
              text == "* *error*Norvale Agent could not send data.*\r\n")
      << text;
  text = PostInstallForm(resetting.address(), kPostMethod, kReportPath, kBody);
  EXPECT_TRUE(text == resetting.address() + "...error in recv\r\n" ||
              text == resetting.address() + "...error in send\r\n")
      << text;
}

TEST_F(FormPostTest, AServerThatNeverAnswersEndsInATimeOut) {
  LoopbackHttpServer silent(LoopbackHttpServer::Behaviour::kNeverAnswer);
  LoopbackHttpServer silentToo(LoopbackHttpServer::Behaviour::kNeverAnswer);
  std::uint64_t start = platform::tickMilliseconds();
  EXPECT_EQ(PostForm(silent.address(), kPostMethod, kReportPath, kBody, 400),
            "* *error*Norvale Agent was unable to receive data.*\r\n");
  EXPECT_EQ(PostInstallForm(silentToo.address(), kPostMethod, kReportPath, kBody, 400),
            silentToo.address() + "...error in recv\r\n");
  EXPECT_LT(platform::tickMilliseconds() - start, 5000u);
  EXPECT_EQ(received(silent), expectedRequest("/err.asp", "Norvale_Agent", silent.address(), kBody))
      << "the request went out before the wait";
}

TEST_F(FormPostTest, AServerThatAnswersAByteAtATimeIsCutOffAtTheDeadline) {
  // Each byte comes well within any wait for the next one: only a deadline
  // for the whole reply ends it.
  LoopbackHttpServer trickling(LoopbackHttpServer::Behaviour::kTrickle);
  LoopbackHttpServer tricklingToo(LoopbackHttpServer::Behaviour::kTrickle);
  std::uint64_t start = platform::tickMilliseconds();
  EXPECT_EQ(PostForm(trickling.address(), kPostMethod, kReportPath, kBody, 600),
            "* *error*Norvale Agent was unable to receive data.*\r\n");
  EXPECT_LT(platform::tickMilliseconds() - start, 3000u);
  start = platform::tickMilliseconds();
  EXPECT_EQ(PostInstallForm(tricklingToo.address(), kPostMethod, kReportPath, kBody, 600),
            tricklingToo.address() + "...error in recv\r\n");
  EXPECT_LT(platform::tickMilliseconds() - start, 3000u);
}

TEST_F(FormPostTest, ANameServerThatNeverAnswersCannotHoldTheReport) {
  testsupport::HungNameServer hung;
  LoopbackHttpServer proxy;
  std::uint64_t start = platform::tickMilliseconds();
  EXPECT_EQ(PostForm("reports.example", kPostMethod, kReportPath, kBody, 400),
            "* *error*Norvale Agent could not resolve DNS.*\r\n");
  EXPECT_EQ(PostInstallForm("reports.example", kPostMethod, kReportPath, kBody, 400),
            "reports.example...error in gethostbyname\r\n");
  setProxy(1, "proxy.example:" + std::to_string(proxy.port()));
  EXPECT_EQ(PostFormViaProxy("reports.example", kPostMethod, ReportUrl("reports.example"), kBody, 400),
            "* *error*Norvale Agent could not resolve DNS.*\r\n");
  EXPECT_LT(platform::tickMilliseconds() - start, 5000u);
  EXPECT_EQ(hung.lookUpsSeen(), 3);
  EXPECT_TRUE(proxy.requests().empty());
}

TEST_F(FormPostTest, BehindAHungNameTheFixedAddressStillHasTimeToReport) {
  testsupport::HungNameServer hung;
  LoopbackHttpServer server;
  setMachineValue("ReportServerAddress", "127.0.0.1");
  const std::string host = "reports.example:" + std::to_string(server.port());
  std::uint64_t start = platform::tickMilliseconds();
  EXPECT_EQ(PostForm(host, kPostMethod, kReportPath, kBody, 2000), LoopbackHttpServer::kReply);
  const std::uint64_t took = platform::tickMilliseconds() - start;
  EXPECT_GE(took, 900u) << "the name had half of the time";
  EXPECT_LT(took, 2000u);
  EXPECT_EQ(received(server), expectedRequest("/err.asp", "Norvale_Agent", host, kBody));
}

TEST_F(FormPostTest, AnUnresolvableNameFallsBackToTheFixedAddressButAProxyNameDoesNot) {
  LoopbackHttpServer server;
  setMachineValue("ReportServerAddress", "127.0.0.1");
  const std::string host = std::string(kUnresolvable) + ":" + std::to_string(server.port());
  EXPECT_EQ(PostForm(host, kPostMethod, kReportPath, kBody), LoopbackHttpServer::kReply);
  EXPECT_EQ(received(server), expectedRequest("/err.asp", "Norvale_Agent", host, kBody));
  EXPECT_EQ(PostInstallForm(host, kPostMethod, kReportPath, kBody),
            host + "...error in gethostbyname\r\n");

  setProxy(1, std::string(kUnresolvable) + ":" + std::to_string(server.port()));
  EXPECT_EQ(PostFormViaProxy("reports.example", kPostMethod, ReportUrl("reports.example"), kBody),
            "* *error*Norvale Agent could not resolve DNS.*\r\n");
}

TEST_F(FormPostTest, TheFormBodies) {
  EXPECT_EQ(ConverterReportBody("Error: a b\n"),
            "msg=Error%3a%20a%20b%0a&serial=0&app=Vellora&build=080527&rmaj=2&rmin=58");
  EXPECT_EQ(InstallerReportBody("x-y"),
            "msg=x%2dy&serial=0&app=VelloraInst&build=080128&rmaj=2&rmin=58");
  // A log whose encoding passes 14,000 characters is cut there; the rest of
  // the body stays.
  std::string body = ConverterReportBody(std::string(9000, '#'));
  std::string tail = "&serial=0&app=Vellora&build=080527&rmaj=2&rmin=58";
  ASSERT_EQ(body.size(), 4 + 13998 + tail.size());
  EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
  // The installer's log is read up to 9,999 characters and written up to 11,111.
  body = InstallerReportBody(std::string(12000, 'a'));
  EXPECT_EQ(body.find('&'), 4u + 9999u);
  body = InstallerReportBody(std::string(5000, ' '));
  EXPECT_EQ(body.find('&'), 4u + 11109u);
}

TEST_F(FormPostTest, ProxyServerValues) {
  struct Case {
    const char* value;
    const char* host;
    int port;
  } cases[] = {
      {"proxy.example:3128", "proxy.example", 3128},
      {"http://proxy.example:3128", "proxy.example", 3128},
      {"http://proxy.example:3128/", "proxy.example", 3128},
      {"proxy.example", "proxy.example", 8080},
      {"http://proxy.example", "proxy.example", 8080},
      {"hproxy:81", "hproxy", 81},
      {"http=web.example:80;https=secure.example:443", "web.example", 80},
      {"https=secure.example:443;HTTP=web.example:81", "web.example", 81},
      {":::", ":::", 8080},
      {"", "", 8080},
  };
  for (const Case& c : cases) {
    ProxyAddress address = ParseProxyServer(c.value);
    EXPECT_EQ(address.host, c.host) << c.value;
    EXPECT_EQ(address.port, c.port) << c.value;
  }
  // Values are read up to 255 characters.
  ProxyAddress longName = ParseProxyServer(std::string(300, 'p') + ":1");
  EXPECT_EQ(longName.host, std::string(255, 'p'));
  EXPECT_EQ(longName.port, 8080);
}

TEST_F(FormPostTest, TheStoreDecidesAndTheEnvironmentStandsInForMissingValues) {
  EXPECT_FALSE(ProxyEnabled("reports.example"));
  machine.setEnv("http_proxy", "http://user:secret@127.0.0.1:3128/");
  ProxySettings settings = ReadProxySettings("reports.example");
  EXPECT_TRUE(settings.enabled);
  EXPECT_EQ(settings.server, "http://127.0.0.1:3128/") << "credentials are dropped";
  machine.setEnv("no_proxy", "localhost, .example");
  EXPECT_FALSE(ProxyEnabled("reports.example:8000"));
  EXPECT_TRUE(ProxyEnabled("reports.example.org"));
  machine.unsetEnv("no_proxy");

  setProxy(0, "store.example:1");
  settings = ReadProxySettings("reports.example");
  EXPECT_FALSE(settings.enabled) << "the store's ProxyEnable wins";
  EXPECT_EQ(settings.server, "store.example:1");
}

TEST_F(FormPostTest, TheReportServerComesFromTheStoreBeforeTheBuild) {
  setMachineValue("ReportServer", "reports.example:8000");
  setMachineValue("ReportServerAddress", "192.0.2.7");
  ReportServer server = ConfiguredReportServer();
  EXPECT_TRUE(server.configured());
  EXPECT_EQ(server.hostName, "reports.example:8000");
  EXPECT_EQ(server.fixedAddress, "192.0.2.7");
  setMachineValue("ReportServer", "");
  EXPECT_FALSE(ConfiguredReportServer().configured()) << "an empty value turns reports off";
}

}  // namespace
}  // namespace vellora
