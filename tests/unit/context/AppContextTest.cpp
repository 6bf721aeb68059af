#include "context/AppContext.h"
#include "context/AppTables.h"
#include "context/PageUrl.h"
#include "fakes/FakeAccessibility.h"
#include "fakes/FakeWorkspace.h"

#include <gtest/gtest.h>

namespace dorix {
namespace {

const std::optional<std::string> chrome = "com.google.Chrome";
const std::optional<std::string> mail = "com.apple.mail";

class Capture : public testing::Test {
 protected:
    static constexpr std::int32_t pid = 42;

    void front(const std::optional<std::string>& bundleID, std::optional<std::string> name = "Nombre") {
        workspace.frontmost = RunningApplication{pid, bundleID, std::move(name), 1};
    }
    void title(std::string title) {
        auto window = std::make_shared<FakeElement>();
        window->attributes.emplace("AXTitle", AXValue(std::move(title)));
        accessibility.application(pid).attributes.insert_or_assign("AXFocusedWindow", AXValue(window));
    }
    void focusFails(AXError error) {
        accessibility.application(pid).attributes.insert_or_assign("AXFocusedUIElement",
                                                                   std::unexpected(error));
    }
    /// A page `parents` elements above the focus.
    std::shared_ptr<FakeElement> pageAbove(int parents, std::string url) {
        auto element = accessibility.focus(pid, parents == 0 ? "AXWebArea" : "AXGroup");
        for (int i = 1; i <= parents; ++i) {
            auto parent = std::make_shared<FakeElement>();
            parent->attributes.emplace("AXRole",
                                       AXValue(std::string(i == parents ? "AXWebArea" : "AXGroup")));
            element->attributes.emplace("AXParent", AXValue(parent));
            element = parent;
        }
        element->attributes.emplace("AXURL", AXValue(std::move(url)));
        return element;
    }
    AppContext capture() { return captureAppContext(workspace, accessibility); }

    FakeWorkspace workspace;
    FakeAccessibility accessibility;
};

TEST_F(Capture, NothingElseInFrontGivesThePlaceholder) {
    EXPECT_EQ(capture(), AppContext{});
    front(std::nullopt);
    EXPECT_EQ(capture(), AppContext{});
    front(workspace.own);
    EXPECT_EQ(capture(), AppContext{});
    EXPECT_TRUE(accessibility.applications.empty());

    const AppContext placeholder;
    EXPECT_EQ(placeholder.displayName, "Escritorio");
    EXPECT_EQ(placeholder.tone, Tone::neutral);
    EXPECT_EQ(placeholder.icon, Ph::appWindow);
}

TEST_F(Capture, WithoutAccessibilityTheTablesStillWork) {
    front(mail, "Correo");
    const auto context = capture();
    EXPECT_EQ(context.app, workspace.frontmost);
    EXPECT_EQ(context.bundleID, mail);
    EXPECT_EQ(context.displayName, "Correo");
    EXPECT_EQ(context.tone, Tone::profesional);
    EXPECT_EQ(context.icon, Ph::envelopeSimple);
    EXPECT_EQ(context.windowTitle, std::nullopt);
    EXPECT_EQ(context.hasEditableFocus, std::nullopt);
    EXPECT_EQ(context.pageURL, std::nullopt);

    front("org.example.Unknown", std::nullopt);
    EXPECT_EQ(capture().displayName, "App");
    EXPECT_EQ(capture().icon, Ph::appWindow);
}

TEST_F(Capture, EditableFocus) {
    front(mail);
    accessibility.focus(pid, "AXSearchField");
    EXPECT_EQ(capture().hasEditableFocus, true);
    accessibility.focus(pid, "AXTable")->settable["AXValue"] = false;
    EXPECT_EQ(capture().hasEditableFocus, false);
    accessibility.focus(pid, "AXTable")->settable["AXValue"] = true;
    EXPECT_EQ(capture().hasEditableFocus, true);
    accessibility.focus(pid, "AXGroup")->settable["AXValue"] = true;
    EXPECT_EQ(capture().hasEditableFocus, true);
    accessibility.focus(pid, "AXGroup")->settable["AXValue"] = false;
    EXPECT_EQ(capture().hasEditableFocus, std::nullopt);

    auto roleless = accessibility.focus(pid, "");
    roleless->attributes.clear();
    EXPECT_EQ(capture().hasEditableFocus, std::nullopt);
    roleless->settable["AXValue"] = true;
    EXPECT_EQ(capture().hasEditableFocus, true);
}

TEST_F(Capture, OnlyACertainAbsenceOfFocusIsFalse) {
    front(mail);
    focusFails(AXError::noValue);
    EXPECT_EQ(capture().hasEditableFocus, false);
    focusFails(AXError::cannotComplete);
    EXPECT_EQ(capture().hasEditableFocus, std::nullopt);
    accessibility.application(pid).attributes.insert_or_assign("AXFocusedUIElement",
                                                               AXValue(AXUIElementRef()));
    EXPECT_EQ(capture().hasEditableFocus, std::nullopt);
    accessibility.application(pid).attributes.insert_or_assign("AXFocusedUIElement", AXValue(true));
    EXPECT_EQ(capture().hasEditableFocus, std::nullopt);
}

TEST_F(Capture, ABrowserIsKnownByItsSite) {
    front(chrome, "Chrome");
    title("INBOX (3)");
    auto context = capture();
    EXPECT_EQ(context.displayName, "Gmail");
    EXPECT_EQ(context.tone, Tone::profesional);
    EXPECT_EQ(context.icon, Ph::envelopeSimple);
    EXPECT_EQ(context.windowTitle, "INBOX (3)");

    title("github and notion");
    EXPECT_EQ(capture().displayName, "Notion");
    title("Sala | Teams");
    EXPECT_EQ(capture().displayName, "Teams");

    title("El tiempo");
    context = capture();
    EXPECT_EQ(context.displayName, "Chrome");
    EXPECT_EQ(context.tone, Tone::neutral);
    EXPECT_EQ(context.icon, Ph::browser);

    front(mail, "Correo");
    title("github");
    EXPECT_EQ(capture().displayName, "Correo");
}

TEST_F(Capture, ThePageIsTheInnermostOneWithinReach) {
    front(chrome);
    pageAbove(0, "https://a.example/");
    EXPECT_EQ(capture().pageURL, "https://a.example/");
    pageAbove(39, "https://b.example/");
    EXPECT_EQ(capture().pageURL, "https://b.example/");
    pageAbove(40, "https://c.example/");
    EXPECT_EQ(capture().pageURL, std::nullopt);

    auto inner = pageAbove(1, "");
    auto outer = std::make_shared<FakeElement>();
    outer->attributes = {{"AXRole", AXValue(std::string("AXWebArea"))},
                         {"AXURL", AXValue(std::string("x://y"))}};
    inner->attributes.emplace("AXParent", AXValue(outer));
    EXPECT_EQ(capture().pageURL, std::nullopt);

    pageAbove(0, "https://a.example/");
    front(mail);
    EXPECT_EQ(capture().pageURL, std::nullopt);
}

TEST(AIChat, ByApplicationHostOrTitle) {
    const auto page = [](std::string url) { return isAIChat(chrome, std::nullopt, std::move(url)); };
    EXPECT_TRUE(isAIChat("com.openai.chat", std::nullopt, std::nullopt));
    EXPECT_TRUE(page("https://Claude.AI/new"));
    EXPECT_TRUE(page("https://www.perplexity.ai/search?q=1"));
    EXPECT_FALSE(page("https://notclaude.ai/"));
    EXPECT_FALSE(page("https://claude.ai.example.com/"));
    EXPECT_FALSE(page("https://claude.ai@example.com/"));
    EXPECT_FALSE(page("https://example.com/claude.ai"));
    EXPECT_TRUE(isAIChat(chrome, "Le Chat", "https://example.com/"));
    // The title is enough, whichever application shows it; an earlier row takes it first.
    EXPECT_TRUE(isAIChat(mail, "Ayuda de Gemini", std::nullopt));
    EXPECT_FALSE(isAIChat(chrome, "Copilot · GitHub", std::nullopt));
    EXPECT_FALSE(isAIChat(std::nullopt, std::nullopt, std::nullopt));
}

TEST(HostOf, TakesAddressesApart) {
    EXPECT_EQ(hostOf("HTTPS://User:p%40w@Example.COM:8080/a?b#c"), "example.com");
    EXPECT_EQ(hostOf("https://a@b@c.example/"), "c.example");
    EXPECT_EQ(hostOf("http://[2001:DB8::1]:80/"), "2001:db8::1");
    EXPECT_EQ(hostOf("http://h:/"), "h");
    EXPECT_EQ(hostOf("http://h?x@y"), "h");
    EXPECT_EQ(hostOf("http://h\\@claude.ai/"), "h");
    EXPECT_EQ(hostOf("//h/p"), "h");
    EXPECT_EQ(hostOf("https://Ñandú.example"), "ñandú.example");
    for (const char* none :
         {"", "claude.ai", "about:blank", "mailto:a@claude.ai", "file:///etc/hosts", "https:///x",
          "https://:80/", "https://h:8x/", "https://[::1/", "https://[]/", "https://[::1]x/", "https://a b/",
          "://h", "1x://h", "https:/h", "https://user@/"}) {
        EXPECT_EQ(hostOf(none), std::nullopt) << none;
    }
}

TEST(StoredRowIcon, SiteNameFirstThenIdentifier) {
    EXPECT_EQ(storedRowIcon("Gmail", chrome), Ph::envelopeSimple);
    EXPECT_EQ(storedRowIcon("gmail", chrome), Ph::browser);
    EXPECT_EQ(storedRowIcon("LinkedIn", std::nullopt), Ph::linkedinLogo);
    EXPECT_EQ(storedRowIcon("Terminal", "com.apple.Terminal"), Ph::terminalWindow);
    EXPECT_EQ(storedRowIcon("Algo", std::nullopt), Ph::appWindow);
}

TEST(AppTables, HostsAreWrittenAsAddressesAreRead) {
    for (const auto host : apptables::aiChatHosts()) EXPECT_EQ(hostOf("https://" + std::string(host)), host);
}

TEST(Names, EveryToneAndGlyphIsFoundByItsName) {
    for (int i = 0; i <= static_cast<int>(Tone::neutral); ++i) {
        const auto tone = static_cast<Tone>(i);
        EXPECT_EQ(toneNamed(toneName(tone)), tone);
        EXPECT_FALSE(historyLabel(tone).empty());
    }
    for (int i = 0; i <= static_cast<int>(Ph::linkedinLogo); ++i) {
        const auto glyph = static_cast<Ph>(i);
        EXPECT_EQ(glyphNamed(glyphName(glyph)), glyph);
    }
    EXPECT_EQ(toneNamed("Informal"), std::nullopt);
    EXPECT_EQ(historyLabel(Tone::tecnico), "Técnico");
}

}  // namespace
}  // namespace dorix
