#include "oracles/IntentOracle.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace dorix {
namespace {

using namespace IntentRules;
using Transcripts = std::initializer_list<std::string_view>;

void tells(bool (*test)(const Utterance&), Transcripts those, Transcripts others) {
    for (const auto transcript : those) EXPECT_TRUE(test(transcript)) << transcript;
    for (const auto transcript : others) EXPECT_FALSE(test(transcript)) << transcript;
}

std::string wordsAround(std::string_view phrase, int others) {
    std::string text;
    for (int i = 0; i < others; ++i) text += "palabra ";
    return text + std::string(phrase);
}

TEST(NormaliseTest, FoldsAndDropsPunctuationAndFillersInOnePass) {
    const std::initializer_list<std::pair<std::string_view, std::string_view>> normalised{
        {"  ¡Añádeme «esto», ya!\n", "anademe esto ya"},
        {"What’s new: co-pilot / #general (hoy)", "what's new co-pilot / #general (hoy)"},
        {"uno\u00A0\u2003dos\u2028tres\u0085cuatro", "uno dos tres cuatro"},
        {"Straße \u0130", "strasse i"},
        {"Привет, ÉTÉ", "привет ete"},
        {"a\xFFz", "a\uFFFDz"},
        {"Ok, vale, mira", "vale mira"},
        {"Vale, ok, mira", "mira"},
        {"Hey Dorix, open it", "open it"},
        {"Hey Dorix Dorix", "dorix"},
        {"Eh...", "eh"},
        {"ehe sí", "ehe si"}};
    for (const auto& [said, expected] : normalised) EXPECT_EQ(normalise(said), expected);
}

TEST(IntentRulesTest, NothingIsWantedBySilence) {
    for (const auto test : intentTests) {
        tells(test, {}, {"", " \n\t", "...", "\u200B", "Mañana comemos con Ana y su hermano."});
    }
}

TEST(IntentRulesTest, TellsSearchesAndActions) {
    tells(isSearch,
          {"Busca el contrato de Ana", "¿Dónde está mi currículum?", "¿Quién me mandó aquello?",
           "Encuéntrame todo lo que el cliente dice del plazo y aparece en actas",
           "¿Qué han dicho de esto en Slack?", "Find my invoice", "Could you look for the contract",
           "What did Maria say about it", "Who emailed me yesterday", "Check slack"},
          {"Busca un hotel", "El contrato está firmado", "I found the time", "What did we eat",
           "Whatever happened in slack season", "Busca el contratode Ana"});
    tells(isAction,
          {"Pon una reunión mañana en mi calendario", "Recuérdame llamar a Luis", "Remind me to call",
           "Y lo del viernes con Marta, ponlo en el calendario", "Oh and add lunch with Bob to my calendar",
           "Escribe en #general que llegamos tarde", "Send to Anna the file",
           "Could you please draft an email to the bank", "Guarda todo", "Abre https://dorix.app",
           "Dile a Marta por Slack que voy", "Post it to #dev-team"},
          {"Busca el contrato de Ana", "Find my calendar and add it to my agenda", "Recuérdame tu nombre",
           "El calendario está lleno, ponlo", "Don't forget the calendar", "Reminders are useful", "Guarda",
           "Dile a Marta que voy por Slack", "Readd it to my calendars", "La agenda que apuntalo"});
}

TEST(IntentRulesTest, GoesOverALongMonologueOnce) {
    std::string text = "add ";
    for (int i = 0; i < 100'000; ++i) text += "add to my ";
    EXPECT_FALSE(isAction(text)) << "it would take minutes if every \"add\" looked for what may follow it";
    EXPECT_TRUE(isAction(text + "calendar"));
}

TEST(IntentRulesTest, TellsRecapsAndTheCommandsOfMeetingAndTeachMode) {
    tells(isRecap,
          {"¿Qué hice ayer?", "Oye, ¿por dónde lo dejamos?", "What’s pending?", "So where was I",
           "Recap my day"},
          {"¿Qué hizo ayer?", "What is pending", "Recap of my week"});
    tells(isTeach,
          {"Aprende cómo archivo las facturas", "Fíjate en cómo lo hago", "Te voy a enseñar a renombrar",
           "Watch me", "I’ll show you how to file these", "Let me teach you how I rename them"},
          {"Quiero que aprendas cómo archivo", "Aprende inglés", "I'll show you how we won",
           "Te enseño la casa"});
    tells(matchesMeetingStart,
          {"Activa el modo reunión", "Escucha esta llamada", "Start the meeting", "Switch on co-pilot"},
          {"No actives el modo reunión", "Restart the meeting", "Escucha una llamada"});
    tells(matchesMeetingStop, {"Termina la reunión", "Para de escuchar", "Stop listening", "End this call"},
          {"La reunión termina", "End a call"});
    tells(matchesTeachDone, {"Ya está.", "Para de aprender", "That’s it!", "Stop watching me", "Done"},
          {"Ya está bien", "Done deal", "That's it then"});
}

TEST(IntentRulesTest, TellsWhatPointsAtTheSelection) {
    tells(refersToSelection,
          {"Explícamelo", "Tradúcelo al inglés", "Mira este párrafo", "Estoy aquí", "Fix this", "thistle"},
          {"Por fin tradúcelo", "Correo nuevo", "Gusto y arresto", "Esta parte"});
}

TEST(IntentRulesTest, TellsTransforms) {
    tells(isTransform, {"Traduce", "Translate it", "Make it shorter", "Más formal", "In english, please"},
          {"Traducción", "Fixture", "Makes it", "Cambiando de tema"});
    EXPECT_TRUE(isTransform(wordsAround("al inglés", 10)));
    EXPECT_FALSE(isTransform(wordsAround("al inglés", 11)));
    EXPECT_TRUE(isTransform("Traduce " + wordsAround("al inglés", 20)));
}

TEST(IntentRulesTest, TellsRepliesAndWhatIsAskedOfTheSelection) {
    tells(isReply, {"Respóndele que sí, gracias?", "Dile a Ana que voy", "Tell them we agree", "Replying"},
          {"Di que sí", "Ana dile que voy", "Answer me"});
    tells(isSelectionCommand,
          {"¿Qué es esto?", "¿vienes", "vienes? \n", "Resume el texto", "Analyse the figures", "Resúmelo"},
          {"Respóndele que sí, gracias?", "¡Ya! ¿Bien?!", "vienes?.", "Tell him to explain this?",
           "Nos vemos"});
    EXPECT_TRUE(isSelectionCommand("?"))
        << "nothing is left of it, and still it was punctuated as a question";
}

TEST(IntentRulesTest, TellsWhatPointsAtTheScreenAndWhatAsksAboutIt) {
    tells(refersToScreen, {"Estoy en casa", "Aquí", "What I'm looking at", "Come here", "This page"},
          {"Desde allí", "Arresto", "There", "Estudio"});
    tells(
        isScreenQuestion,
        {"¿Qué me están pidiendo?", "Whatever is on screen", "How many are here", "Cuál de estos es"},
        {"Estoy en casa", "¿Qué hora es?", "Quedamos aquí", "Dile que explica esto", "Tell him who is here"});
}

TEST(SecretTest, TellsFilesThatAreNotToBeRead) {
    for (const auto name :
         {"/home/ana/.env", "Mis CLAVES.txt", "Contraseñas.pdf", "id_rsa.pub", "Privado/nota.md"}) {
        EXPECT_TRUE(isSecretName(name)) << name;
    }
    for (const auto name : {"/home/ana/env", "Presupuesto.pdf", "id-rsa", ""}) {
        EXPECT_FALSE(isSecretName(name)) << name;
    }
}

TEST(SecretTest, TellsTextsThatHoldACredential) {
    using namespace std::string_literals;
    const std::string twentyNine(29, 'a');
    const std::string blanks(400'000, ' ');
    for (const auto& text : {"mi Contraseña : x"s, "PWD="s, "-----BEGIN RSA PRIVATE KEY"s, "sk-" + twentyNine,
                             "ghp_" + twentyNine + "b", "AKIA0123456789ABCDEF"s, "xoxb-0123456789"s,
                             "pw" + blanks + "=", "sk-" + std::string(1'000'000, 'a')}) {
        EXPECT_TRUE(holdsSecret(text)) << text.substr(0, 40);
    }
    for (const auto& text : {"la contraseña nueva"s, "ghp_" + twentyNine, "sk-corto"s, "mypassword: x"s,
                             "-----BEGIN CERTIFICATE"s, "pw" + blanks}) {
        EXPECT_FALSE(holdsSecret(text)) << text.substr(0, 40);
    }
}

}  // namespace
}  // namespace dorix
