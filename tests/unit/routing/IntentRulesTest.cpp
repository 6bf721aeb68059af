#include "routing/IntentRules.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace dorix {
namespace {

using namespace IntentRules;
using Transcripts = std::initializer_list<std::string_view>;

void expectAll(bool (*test)(const Utterance&), bool expected, Transcripts transcripts) {
    for (const auto transcript : transcripts) EXPECT_EQ(test(transcript), expected) << transcript;
}

std::string wordsAround(std::string_view phrase, int others) {
    std::string text;
    for (int i = 0; i < others; ++i) text += "palabra ";
    return text + std::string(phrase);
}

TEST(NormaliseTest, FoldsAndDropsPunctuationButWhatJoinsWords) {
    EXPECT_EQ(normalise("  ¡Añádeme «esto», ya!\n"), "anademe esto ya");
    EXPECT_EQ(normalise("What’s new: co-pilot / #general (hoy)"), "what's new co-pilot / #general (hoy)");
    EXPECT_EQ(normalise("uno\u00A0\u2003dos\u2028tres\u0085cuatro"), "uno dos tres cuatro");
    EXPECT_EQ(normalise("Straße \u0130"), "strasse i");
    EXPECT_EQ(normalise("Привет, ÉTÉ"), "привет ete");
    EXPECT_EQ(normalise("a\xFFz"), "a\uFFFDz");
}

TEST(NormaliseTest, DropsFillersInOnePass) {
    EXPECT_EQ(normalise("Ok, vale, mira"), "vale mira");
    EXPECT_EQ(normalise("Vale, ok, mira"), "mira");
    EXPECT_EQ(normalise("Dorix, abre la carpeta"), "abre la carpeta");
    EXPECT_EQ(normalise("Hey Dorix, open it"), "open it");
    EXPECT_EQ(normalise("Hey Dorix Dorix"), "dorix");
    EXPECT_EQ(normalise("eh"), "eh");
    EXPECT_EQ(normalise("Eh..."), "eh");
    EXPECT_EQ(normalise("ehe sí"), "ehe si");
}

TEST(IntentRulesTest, NothingIsWantedBySilence) {
    for (const auto test :
         {isTeach, isSearch, isAction, isRecap, refersToSelection, isTransform, isReply, isSelectionCommand,
          refersToScreen, isScreenQuestion, matchesMeetingStart, matchesMeetingStop, matchesTeachDone}) {
        expectAll(test, false, {"", " \n\t", "...", "\u200B", "Mañana comemos con Ana y su hermano."});
    }
}

TEST(IntentRulesTest, TellsTeaching) {
    expectAll(isTeach, true,
              {"Aprende cómo archivo las facturas", "Fíjate en cómo lo hago", "Te voy a enseñar a renombrar",
               "Watch me", "I’ll show you how to file these", "Let me teach you how I rename them"});
    expectAll(isTeach, false,
              {"Quiero que aprendas cómo archivo", "Aprende inglés", "I'll show you how we won",
               "Te enseño la casa"});
}

TEST(IntentRulesTest, TellsSearches) {
    expectAll(isSearch, true,
              {"Busca el contrato de Ana", "¿Dónde está mi currículum?", "¿Quién me mandó aquello?",
               "Encuéntrame todo lo que el cliente dice del plazo y aparece en actas",
               "¿Qué han dicho de esto en Slack?", "Find my invoice", "Could you look for the contract",
               "What did Maria say about it", "Who emailed me yesterday", "Check slack"});
    expectAll(isSearch, false,
              {"Busca un hotel", "El contrato está firmado", "I found the time", "What did we eat",
               "Whatever happened in slack season", "Busca el contratode Ana"});
}

TEST(IntentRulesTest, TellsActionsUnlessTheyAreSearches) {
    expectAll(isAction, true,
              {"Pon una reunión mañana en mi calendario", "Recuérdame llamar a Luis", "Remind me to call",
               "Y lo del viernes con Marta, ponlo en el calendario",
               "Oh and add lunch with Bob to my calendar", "Escribe en #general que llegamos tarde",
               "Send to Anna the file", "Could you please draft an email to the bank", "Guarda todo",
               "Abre https://dorix.app", "Dile a Marta por Slack que voy", "Post it to #dev-team"});
    expectAll(
        isAction, false,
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

TEST(IntentRulesTest, TellsRecaps) {
    expectAll(isRecap, true,
              {"¿Qué hice ayer?", "Oye, ¿por dónde lo dejamos?", "What’s pending?", "So where was I",
               "Recap my day"});
    expectAll(isRecap, false, {"¿Qué hizo ayer?", "What is pending", "Recap of my week"});
}

TEST(IntentRulesTest, TellsWhatPointsAtTheSelection) {
    expectAll(
        refersToSelection, true,
        {"Explícamelo", "Tradúcelo al inglés", "Mira este párrafo", "Estoy aquí", "Fix this", "thistle"});
    expectAll(refersToSelection, false,
              {"Por fin tradúcelo", "Correo nuevo", "Gusto y arresto", "Esta parte"});
}

TEST(IntentRulesTest, TellsTransforms) {
    expectAll(isTransform, true,
              {"Traduce", "Translate it", "Make it shorter", "Más formal", "In english, please"});
    expectAll(isTransform, false, {"Traducción", "Fixture", "Makes it", "Cambiando de tema"});
    EXPECT_TRUE(isTransform(wordsAround("al inglés", 10)));
    EXPECT_FALSE(isTransform(wordsAround("al inglés", 11)));
    EXPECT_TRUE(isTransform("Traduce " + wordsAround("al inglés", 20)));
}

TEST(IntentRulesTest, TellsRepliesAndWhatIsAskedOfTheSelection) {
    expectAll(isReply, true,
              {"Respóndele que sí, gracias?", "Dile a Ana que voy", "Tell them we agree", "Replying"});
    expectAll(isReply, false, {"Di que sí", "Ana dile que voy", "Answer me"});
    expectAll(
        isSelectionCommand, true,
        {"¿Qué es esto?", "¿vienes", "vienes? \n", "Resume el texto", "Analyse the figures", "Resúmelo"});
    expectAll(isSelectionCommand, false,
              {"Respóndele que sí, gracias?", "¡Ya! ¿Bien?!", "vienes?.", "Tell him to explain this?",
               "Nos vemos"});
    EXPECT_TRUE(isSelectionCommand("?"))
        << "nothing is left of it, and still it was punctuated as a question";
}

TEST(IntentRulesTest, TellsWhatPointsAtTheScreenAndWhatAsksAboutIt) {
    expectAll(refersToScreen, true,
              {"Estoy en casa", "Aquí", "What I'm looking at", "Come here", "This page"});
    expectAll(refersToScreen, false, {"Desde allí", "Arresto", "There", "Estudio"});
    expectAll(isScreenQuestion, true,
              {"¿Qué me están pidiendo?", "Whatever is on screen", "How many are here", "Cuál de estos es"});
    expectAll(
        isScreenQuestion, false,
        {"Estoy en casa", "¿Qué hora es?", "Quedamos aquí", "Dile que explica esto", "Tell him who is here"});
}

TEST(IntentRulesTest, TellsTheCommandsOfMeetingAndTeachMode) {
    expectAll(matchesMeetingStart, true,
              {"Activa el modo reunión", "Escucha esta llamada", "Start the meeting", "Switch on co-pilot"});
    expectAll(matchesMeetingStart, false,
              {"No actives el modo reunión", "Restart the meeting", "Escucha una llamada"});
    expectAll(matchesMeetingStop, true,
              {"Termina la reunión", "Para de escuchar", "Stop listening", "End this call"});
    expectAll(matchesMeetingStop, false, {"La reunión termina", "End a call"});
    expectAll(matchesTeachDone, true,
              {"Ya está.", "Para de aprender", "That’s it!", "Stop watching me", "Done"});
    expectAll(matchesTeachDone, false, {"Ya está bien", "Done deal", "That's it then"});
}

TEST(SecretTest, TellsFilesThatAreNotToBeRead) {
    for (const auto name :
         {"/home/ana/.env", "Mis CLAVES.txt", "Contraseñas.pdf", "id_rsa.pub", "Privado/nota.md"}) {
        EXPECT_TRUE(isSecretName(name)) << name;
    }
    for (const auto name : {"/home/ana/env", "Presupuesto.pdf", "id-rsa", ""})
        EXPECT_FALSE(isSecretName(name)) << name;
}

TEST(SecretTest, TellsTextsThatHoldACredential) {
    const std::string twentyNine(29, 'a');
    for (const auto& text :
         {std::string("mi Contraseña : x"), std::string("PWD="), std::string("-----BEGIN RSA PRIVATE KEY"),
          "sk-" + twentyNine, "ghp_" + twentyNine + "b", std::string("AKIA0123456789ABCDEF"),
          std::string("xoxb-0123456789"), "pw" + std::string(400'000, ' ') + "=",
          "sk-" + std::string(1'000'000, 'a')}) {
        EXPECT_TRUE(holdsSecret(text)) << text.substr(0, 40);
    }
    for (const auto& text : {std::string("la contraseña nueva"), "ghp_" + twentyNine, std::string("sk-corto"),
                             std::string("mypassword: x"), std::string("-----BEGIN CERTIFICATE"),
                             "pw" + std::string(400'000, ' ')}) {
        EXPECT_FALSE(holdsSecret(text)) << text.substr(0, 40);
    }
}

}  // namespace
}  // namespace dorix
