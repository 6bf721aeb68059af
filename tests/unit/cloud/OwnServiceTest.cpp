#include "base/async/ManualExecutor.h"
#include "cloud/AccountForm.h"
#include "cloud/AccountStore.h"
#include "cloud/OwnService.h"
#include "fakes/FakeHttpClient.h"
#include "fakes/MemoryUserDefaults.h"
#include "localdata/Language.h"
#include "platform/Keychain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace dorix {
namespace {

using testing::ElementsAre;
using Step = AccountForm::Step;

class FakeCompanionService final : public CompanionService {
 public:
    std::optional<std::string> start(const std::string& address, std::function<void(End)> onEnd) override {
        log.push_back("start " + address);
        onEnd_ = std::move(onEnd);
        return isInstalled ? std::optional("secret") : std::nullopt;
    }
    void end() override { log.emplace_back("end"); }
    bool listensOn(int) const override { return listens; }
    bool isTrusted(int) const override { return trusts; }
    void die(End how = End::stopped) { std::exchange(onEnd_, nullptr)(how); }

    bool isInstalled = true;
    bool listens = true;
    bool trusts = true;
    std::vector<std::string> log;

 private:
    std::function<void(End)> onEnd_;
};

class OwnServiceTest : public testing::Test {
 protected:
    OwnServiceTest() {
        installLanguage(defaults, {});
        account.onNeedsAttention = [this](const APIError& error) { told += own.mends(error) ? 0 : 1; };
        executor.runPosted();
    }
    ~OwnServiceTest() override { uninstallLanguage(); }

    FakeHttpClient::Exchange& asked(std::string_view path) {
        EXPECT_EQ(http.last().request.url, "http://127.0.0.1:8787/" + std::string(path));
        return http.last();
    }
    void answer(std::string_view path, int status, const std::string& body = "{}") {
        asked(path).respond(status, body);
        executor.runPosted();
    }
    void refuse(std::string_view path) {
        asked(path).fail();
        executor.runPosted();
    }
    void signsIn() {
        answer("v1/auth/request-code", 200, R"({"ok":true})");
        EXPECT_EQ(Json::parse(asked("v1/auth/verify").request.body)["code"], "secret");
        answer("v1/auth/verify", 200, R"({"token":"t","profile":{"email":"local@dorix.localhost"}})");
    }
    void startsAlone() {
        own.start();
        executor.runPosted();
        refuse("healthz");
        signsIn();
    }

    ManualExecutor executor;
    MemoryUserDefaults defaults;
    FakeHttpClient http;
    MemoryKeychain keychain;
    FakeCompanionService service;
    DorixAPI api{executor, http, keychain, std::nullopt};
    AccountStore account{executor, api, keychain, defaults, "Mesa"};
    OwnService own{executor, http, service, api, account};
    AccountForm form{executor, api, account, own, defaults};
    int told = 0;
};

TEST_F(OwnServiceTest, WhereNobodyAnswersItIsStartedAndSignedInTo) {
    own.start();
    executor.runPosted();
    service.listens = false;
    refuse("healthz");
    executor.advanceBy(1);
    EXPECT_FALSE(own.settled().isDone());
    EXPECT_EQ(asked("healthz").request.body, "") << "the secret is for nobody but who was started";
    service.listens = true;
    executor.advanceBy(0.05);
    signsIn();
    EXPECT_THAT(service.log, ElementsAre("end", "start 127.0.0.1:8787"));
    EXPECT_TRUE(own.settled().isDone());
    EXPECT_TRUE(account.loggedIn.get());
    form.begin();
    EXPECT_EQ(form.step.get(), Step::thisComputer);

    // A session that the service does not know any more is begun anew, and nobody is disturbed.
    account.startRefreshing();
    executor.runPosted();
    answer("v1/me", 401);
    signsIn();
    EXPECT_TRUE(account.loggedIn.get());
    EXPECT_EQ(told, 0);
}

TEST_F(OwnServiceTest, WhoeverAnswersAlreadyAndWhoeverIsElsewhereIsLeftAlone) {
    own.start();
    executor.runPosted();
    answer("healthz", 200, R"({"ok":true})");
    EXPECT_THAT(service.log, ElementsAre("end"));
    EXPECT_TRUE(own.settled().isDone());
    account.onNeedsAttention(APIError::notLoggedIn());
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(own.isResponsible());

    api.useServer("https://dorix.example");
    own.start();
    EXPECT_TRUE(own.settled().isDone());
    EXPECT_THAT(service.log, ElementsAre("end", "end"));
}

TEST_F(OwnServiceTest, WhatIsNoServiceOrAnotherUsersIsPassedBy) {
    for (const auto& [status, body, trusts] : {std::tuple{200, R"({"ok":true,"private":true})", true},
                                               {200, R"({"ok":true})", false},
                                               {404, "Not found", true},
                                               {200, "[]", true}}) {
        service.trusts = trusts;
        api.useServer(std::nullopt);
        own.start();
        executor.runPosted();
        answer("healthz", status, body);
        EXPECT_EQ(http.last().request.url, "http://127.0.0.1:8788/healthz");
        http.last().fail();
        executor.runPosted();
        EXPECT_EQ(service.log.back(), "start 127.0.0.1:8788");
        EXPECT_EQ(api.baseURL(), "http://127.0.0.1:8788");
        EXPECT_TRUE(own.isResponsible());
    }
}

TEST_F(OwnServiceTest, OneThatDiesIsStartedAgainAfterLongerAndLongerWaits) {
    startsAlone();
    for (const double pause : {1.0, 2.0, 4.0}) {
        service.die();
        const auto before = service.log.size();
        executor.advanceBy(pause - 0.1);
        EXPECT_EQ(service.log.size(), before);
        executor.advanceBy(0.1);
        refuse("healthz");
        EXPECT_EQ(service.log.size(), before + 1) << pause;
        answer("v1/me", 200, R"({"email":"local@dorix.localhost"})");
    }
    service.isInstalled = false;
    service.die();
    executor.advanceBy(8);
    refuse("healthz");
    EXPECT_TRUE(own.isResponsible()) << "what needs no service works all the same";
}

TEST_F(OwnServiceTest, WhileItDoesNotRunNothingIsSentToItsPort) {
    startsAlone();
    const auto before = http.exchanges.size();
    const auto isQuiet = [&] {
        account.startRefreshing();
        executor.runPosted();
        return http.exchanges.size() == before && account.loggedIn.get();
    };
    service.listens = false;
    EXPECT_TRUE(isQuiet()) << "its end is not known yet";
    service.die();
    service.listens = true;
    EXPECT_TRUE(isQuiet()) << "whoever listens now is not it";
}

TEST_F(OwnServiceTest, ItIsCalledByItsNumber) {
    for (const auto* address : {"http://localhost:8787/base", "http://ana:1@LOCALHOST:8787/base"}) {
        api.useServer(address);
        own.start();
        EXPECT_EQ(api.baseURL(), "http://127.0.0.1:8787/base");
    }
    for (const auto* strange : {"http://localhost:88787", "http://ana:8787@localhost"}) {
        api.useServer(strange);
        own.start();
        EXPECT_FALSE(own.isResponsible()) << strange;
    }
}

TEST_F(OwnServiceTest, AStartThatFailsIsTriedAgain) {
    service.isInstalled = false;
    own.start();
    executor.runPosted();
    refuse("healthz");
    EXPECT_TRUE(own.settled().isDone());
    service.isInstalled = true;
    service.listens = false;
    executor.advanceBy(1);
    refuse("healthz");
    executor.advanceBy(30);
    service.listens = true;
    executor.advanceBy(30);
    answer("v1/auth/request-code", 500);
    executor.advanceBy(300);
    signsIn();
    EXPECT_TRUE(account.loggedIn.get());
}

TEST_F(OwnServiceTest, OneWithBadSettingsIsNotStartedAgainAndTheWindowSaysSo) {
    startsAlone();
    form.begin();
    EXPECT_EQ(form.error.get(), "");
    const auto before = service.log.size();
    service.die(CompanionService::End::badSettings);
    executor.advanceBy(3600);
    EXPECT_EQ(service.log.size(), before);
    EXPECT_NE(form.error.get(), "");
    form.begin();
    EXPECT_NE(form.error.get(), "");
    form.chooseServer();
    EXPECT_EQ(form.error.get(), "");
}

TEST_F(OwnServiceTest, TheWindowLeadsToAnotherServerAndBack) {
    startsAlone();
    form.chooseServer();
    for (const auto* wrong : {"dorix.example", "http://dorix.example", "ftp://x", "https://"}) {
        form.useServer(wrong);
        EXPECT_NE(form.error.get(), "") << wrong;
    }
    form.useServer("https://dorix.exampel");
    executor.runPosted();
    http.last().fail();
    executor.runPosted();
    EXPECT_EQ(form.error.get(), "Sin conexión con DORIX. Revisa tu internet.");
    EXPECT_TRUE(account.loggedIn.get());
    form.useServer(" https://dorix.example/ ");
    executor.runPosted();
    EXPECT_EQ(http.last().request.url, "https://dorix.example/healthz");
    http.last().respond(200, R"({"ok":true})");
    executor.runPosted();
    answer("v1/auth/logout", 200, R"({"ok":true})");
    EXPECT_EQ(form.step.get(), Step::email);
    EXPECT_EQ(defaults.string("DORIXServerURL"), "https://dorix.example/");
    form.sendCode("nobody");
    EXPECT_EQ(form.error.get(), "Escribe una dirección de email.");
    form.sendCode(" ana@example.es ");
    executor.runPosted();
    EXPECT_EQ(http.last().request.url, "https://dorix.example/v1/auth/request-code");
    http.last().respond(200, R"({"ok":true})");
    executor.runPosted();
    EXPECT_EQ(form.step.get(), Step::code);
    form.resendCode();
    EXPECT_EQ(form.notice.get(), "");
    executor.runPosted();
    http.last().respond(200, R"({"ok":true})");
    executor.runPosted();
    EXPECT_EQ(form.notice.get(), "Te hemos enviado otro código.");
    form.verify(" 12 34-56\n");
    executor.runPosted();
    EXPECT_EQ(Json::parse(http.last().request.body)["code"], "123456");
    http.last().respond(400, R"({"message":"No es ese."})");
    executor.runPosted();
    EXPECT_EQ(form.error.get(), "No es ese.");
    EXPECT_EQ(form.notice.get(), "");
    EXPECT_EQ(form.step.get(), Step::code);

    form.useThisComputer();
    executor.runPosted();
    refuse("healthz");
    signsIn();
    EXPECT_EQ(form.step.get(), Step::thisComputer);
    EXPECT_EQ(defaults.string("DORIXServerURL"), "http://127.0.0.1:8787") << "whatever the package says";
}

}  // namespace
}  // namespace dorix
