#include "service/settings/SettingsTable.h"

#include "base/text/Text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>

namespace dorix::service {

namespace {

using Text = std::string;

template <typename Number>
bool readNumber(std::string_view text, Number& number) {
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, number);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

template <std::int64_t Settings::* field, std::int64_t least>
Text readCount(Settings& settings, const Text& value) {
    if (readNumber(value, settings.*field) && settings.*field >= least) return {};
    return "must be a number of at least " + std::to_string(least);
}

template <Text Settings::* field>
Text readText(Settings& settings, const Text& value) {
    settings.*field = value;
    return {};
}

template <std::filesystem::path Settings::* field>
Text readPath(Settings& settings, const Text& value) {
    settings.*field = value;
    return {};
}

template <std::vector<Text> Settings::* field>
Text readList(Settings& settings, const Text& value) {
    (settings.*field).clear();
    std::size_t at = 0;
    while (at < value.size()) {
        const auto end = std::min(value.find_first_of(", ", at), value.size());
        if (end > at) (settings.*field).push_back(text::lowercase(value.substr(at, end - at)));
        at = end + 1;
    }
    return {};
}

bool startsWithAny(std::string_view value, std::initializer_list<std::string_view> prefixes) {
    return std::ranges::any_of(
        prefixes, [&](auto prefix) { return value.starts_with(prefix) && value.size() > prefix.size(); });
}

bool isLoopback(std::string_view host) { return host.starts_with("127.") || host == "::1"; }

Text readListen(Settings& settings, const Text& value) {
    const auto colon = value.rfind(':');
    constexpr auto complaint =
        "must be ADDRESS:PORT, the address in digits, such as 127.0.0.1:8787 or [::1]:8787";
    if (colon == Text::npos || colon == 0) return complaint;
    auto host = value.substr(0, colon);
    if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    if (host == "localhost") host = "127.0.0.1";
    if (host.find_first_not_of("0123456789abcdefABCDEF:.") != Text::npos) return complaint;
    std::uint16_t port = 0;
    if (!readNumber(std::string_view(value).substr(colon + 1), port)) return complaint;
    settings.listen = {.host = host, .port = port, .isLoopback = isLoopback(host)};
    return {};
}

Text readDatabase(Settings& settings, const Text& value) {
    if (!value.empty() && !startsWithAny(value, {"sqlite:", "postgresql://", "postgres://"})) {
        return "must be sqlite:FILE or postgresql://USER@HOST/DATABASE";
    }
    settings.database = value;
    return {};
}

Text readMail(Settings& settings, const Text& value) {
    if (!value.empty() && value != "notification" &&
        !startsWithAny(value, {"outbox:", "smtp://", "smtps://"})) {
        return "must be outbox:FOLDER, notification, smtp://HOST:PORT or smtps://HOST:PORT";
    }
    settings.mail = value;
    return {};
}

Text readMailFrom(Settings& settings, const Text& value) {
    settings.mailFrom = value;
    const bool isAddress = value.find('@') != Text::npos && value.find_first_of("<>\r\n ") == Text::npos;
    return isAddress ? "" : "must be an email address";
}

Text readModelUrl(Settings& settings, const Text& value) {
    settings.modelUrl = value;
    while (settings.modelUrl.ends_with('/')) settings.modelUrl.pop_back();
    return value.empty() || startsWithAny(value, {"http://", "https://"})
               ? ""
               : "must begin with http:// or https://";
}

Text readPictures(Settings& settings, const Text& value) {
    settings.modelSeesPictures = value == "yes";
    return value == "yes" || value == "no" ? "" : "must be yes or no";
}

constexpr std::array rows = {
    SettingRow{"DORIX_SERVICE_LISTEN", "127.0.0.1:8787",
               "Where to listen. Beyond this machine only with TLS, or behind the proxies named below.",
               &readListen},
    SettingRow{"DORIX_SERVICE_TLS_CERTIFICATE", "", "The file with the certificate and its chain (PEM).",
               &readPath<&Settings::tlsCertificate>},
    SettingRow{"DORIX_SERVICE_TLS_KEY", "", "The file with the certificate's private key (PEM).",
               &readPath<&Settings::tlsKey>},
    SettingRow{
        "DORIX_SERVICE_TRUSTED_PROXIES", "",
        "Addresses of load balancers, separated by commas. Their X-Forwarded-For is believed, and without "
        "TLS nobody else is answered beyond this machine.",
        &readList<&Settings::trustedProxies>},
    SettingRow{"DORIX_SERVICE_DATABASE", "",
               "sqlite:FILE, or postgresql://USER:PASSWORD@HOST/DATABASE, which several instances may share. "
               "Unset: service.sqlite in the folder for the service's data.",
               &readDatabase},
    SettingRow{
        "DORIX_SERVICE_MAIL", "",
        "How codes reach people: outbox:FOLDER (one .eml a message), notification (on the desktop where the "
        "service runs), smtp://HOST:PORT or smtps://HOST:PORT. Unset: outbox, in the folder for its data.",
        &readMail},
    SettingRow{"DORIX_SERVICE_MAIL_FROM", "dorix@localhost", "The sender of these messages.", &readMailFrom},
    SettingRow{"DORIX_SERVICE_MAIL_USER", "", "The name to log in to the mail server with.",
               &readText<&Settings::mailUser>},
    SettingRow{"DORIX_SERVICE_MAIL_PASSWORD", "", "The password for that.",
               &readText<&Settings::mailPassword>},
    SettingRow{"DORIX_SERVICE_MODEL_URL", "",
               "An OpenAI-compatible interface, such as http://127.0.0.1:11434/v1. Unset: rules write, and "
               "questions "
               "are answered by quoting.",
               &readModelUrl},
    SettingRow{"DORIX_SERVICE_MODEL", "", "The model's name there.", &readText<&Settings::model>},
    SettingRow{"DORIX_SERVICE_MODEL_KEY", "", "The key for that interface.", &readText<&Settings::modelKey>},
    SettingRow{"DORIX_SERVICE_MODEL_PICTURES", "no", "Whether the model takes pictures: yes or no.",
               &readPictures},
    SettingRow{"DORIX_SERVICE_EMAILS", "",
               "Who may have an account: addresses, and domains as @example.org, separated by commas. Unset: "
               "everybody who gets a code.",
               &readList<&Settings::emails>},
    SettingRow{
        "DORIX_SERVICE_METRICS_TOKEN", "",
        "Whoever shows it as a bearer token may read /metrics from anywhere. Unset: only programs of this "
        "computer may.",
        &readText<&Settings::metricsToken>},
    SettingRow{"DORIX_SERVICE_REQUESTS_PER_DAY", "0",
               "How often an account may ask and have written in a day (UTC). 0: as often as it likes.",
               &readCount<&Settings::requestsPerDay, 0>},
    SettingRow{"DORIX_SERVICE_CONNECTIONS", "4096", "How many connections are held at once.",
               &readCount<&Settings::connections, 1>},
    SettingRow{"DORIX_SERVICE_STOP_SECONDS", "30",
               "How long answers that are under way may take when the service is told to stop.",
               &readCount<&Settings::stopSeconds, 0>},
    SettingRow{"DORIX_SERVICE_SESSION_DAYS", "365", "Days without use after which a session ends.",
               &readCount<&Settings::sessionDays, 1>},
};

}  // namespace

std::span<const SettingRow> settingsTable() { return rows; }

}  // namespace dorix::service
