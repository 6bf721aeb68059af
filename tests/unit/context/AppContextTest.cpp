#include "base/text/Url.h"
#include "context/AppContext.h"
#include "fakes/FakeAccessibility.h"
#include "fakes/FakeDesktop.h"

#include <gtest/gtest.h>

namespace dorix {
namespace {

const std::optional<std::string> chrome = "com.google.Chrome";
const std::optional<std::string> mail = "com.apple.mail";

class Capture : public testing::Test {
 protected:
    static constexpr std::int32_t pid = 42;

    void front(const std::optional<std::string>& bundleID, std::optional<std::string> name = "Nombre") {
        workspace.frontmost = RunningApplication{pid, bundleID, std::move(name), 1, std::nullopt};
    }
    void set(std::string attribute, std::expected<AXValue, AXError> value) {
        accessibility.application(pid).attributes.insert_or_assign(std::move(attribute), std::move(value));
    }
    void title(std::string title) {
        auto window = std::make_shared<FakeElement>();
        window->attributes.emplace("AXTitle", AXValue(std::move(title)));
        set("AXFocusedWindow", AXValue(window));
    }
    /// A page `parents` elements above the focus.
    std::shared_ptr<FakeElement> pageAbove(int parents, std::string url) {
        auto element = accessibility.focus(pid, parents == 0 ? "AXWebArea" : "AXGroup");
        for (int i = 1; i <= parents; ++i) {
            auto parent = std::make_shared<FakeElement>();
            const std::string role = i == parents ? "AXWebArea" : "AXGroup";
            parent->attributes.emplace("AXRole", AXValue(role));
            element->attributes.emplace("AXParent", AXValue(parent));
            element = parent;
        }
        element->attributes.emplace("AXURL", AXValue(std::move(url)));
        return element;
    }
    AppContext capture() { return captureAppContext(workspace, accessibility); }
    /// What it is called, its tone and its icon.
    std::string known() {
        const auto context = capture();
        return context.displayName + ", " + std::string(toneName(context.tone)) + ", " +
               std::string(glyphName(context.icon));
    }

    FakeWorkspace workspace;
    FakeAccessibility accessibility;
};

TEST_F(Capture, NothingElseInFrontGivesThePlaceholder) {
    EXPECT_EQ(capture(), AppContext{});
    for (const auto& none : {std::optional<std::string>(), std::optional(workspace.own)}) {
        front(none);
        EXPECT_EQ(capture(), AppContext{});
    }
    EXPECT_TRUE(accessibility.applications.empty());
    EXPECT_EQ(known(), "Escritorio, neutral, appWindow");
}

TEST_F(Capture, WithoutAccessibilityTheTablesStillWork) {
    front(mail, "Correo");
    const auto context = capture();
    EXPECT_EQ(context.app, workspace.frontmost);
    EXPECT_EQ(context.bundleID, mail);
    EXPECT_EQ(known(), "Correo, profesional, envelopeSimple");
    EXPECT_FALSE(context.windowTitle || context.hasEditableFocus || context.pageURL);
    front("org.example.Unknown", std::nullopt);
    EXPECT_EQ(known(), "App, neutral, appWindow");
}

TEST_F(Capture, EditableFocus) {
    front(mail);
    constexpr std::optional<bool> unknown;
    accessibility.focus(pid, "AXSearchField");
    EXPECT_EQ(capture().hasEditableFocus, true);
    for (const auto* role : {"AXTable", "AXGroup", ""}) {
        for (const bool settable : {false, true}) {
            accessibility.focus(pid, role)->settable["AXValue"] = settable;
            const auto never = std::string_view(role) == "AXTable" ? std::optional(false) : unknown;
            EXPECT_EQ(capture().hasEditableFocus, settable ? true : never) << role;
        }
    }
    accessibility.focus(pid, "")->attributes.clear();
    EXPECT_EQ(capture().hasEditableFocus, unknown);

    // Only a certain absence of focus is false.
    set("AXFocusedUIElement", std::unexpected(AXError::noValue));
    EXPECT_EQ(capture().hasEditableFocus, false);
    set("AXFocusedUIElement", std::unexpected(AXError::cannotComplete));
    EXPECT_EQ(capture().hasEditableFocus, unknown);
    for (const auto& odd : {AXValue(AXUIElementRef()), AXValue(true)}) {
        set("AXFocusedUIElement", odd);
        EXPECT_EQ(capture().hasEditableFocus, unknown);
    }
}

TEST_F(Capture, ABrowserIsKnownByItsSite) {
    front(chrome, "Chrome");
    title("INBOX (3)");
    EXPECT_EQ(known(), "Gmail, profesional, envelopeSimple");
    EXPECT_EQ(capture().windowTitle, "INBOX (3)");
    title("github and notion");
    EXPECT_EQ(capture().displayName, "Notion");
    title("Sala | Teams");
    EXPECT_EQ(capture().displayName, "Teams");
    title("El tiempo");
    EXPECT_EQ(known(), "Chrome, neutral, browser");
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

}  // namespace
}  // namespace dorix
