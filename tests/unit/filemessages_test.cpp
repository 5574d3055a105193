// The words that tell the user why a file was not opened or saved: French,
// one sentence naming the file first, and nothing of the system's own English
// messages or error numbers.

#include "filemessages/filemessages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using safefile::Problem;

// A path with digits of its own, which the messages may repeat.
const std::string kPath = "/home/zoé/plans 2024/étage 3.tri";

std::vector<Problem> EveryProblem()
{
    std::vector<Problem> problems;
    for (int value = static_cast<int>(Problem::NoProblem); value <= static_cast<int>(Problem::Other); ++value)
        problems.push_back(static_cast<Problem>(value));
    return problems;
}

// The system's messages for every errno, as the C locale words them.
std::vector<std::string> SystemMessages()
{
    std::vector<std::string> messages;
    for (int error = 1; error < 134; ++error)
    {
        const std::string message = std::strerror(error);
        if (message.rfind("Unknown error", 0) != 0)
            messages.push_back(message);
    }
    return messages;
}

TEST(FileMessages, EverySaveRefusalNamesTheFileInFrenchAlone)
{
    const std::string first = "Le fichier " + kPath + " n'est pas enregistrable.";
    const std::vector<std::string> system = SystemMessages();
    ASSERT_FALSE(system.empty());
    for (const Problem problem : EveryProblem())
    {
        const std::string message = filemessages::SaveRefusal(kPath, problem);
        SCOPED_TRACE(message);
        EXPECT_EQ(message.rfind(first, 0), 0u);
        std::string rest = message.substr(first.size());
        EXPECT_EQ(rest.find(kPath), std::string::npos) << "the path is named once";
        EXPECT_EQ(rest.find_first_of("0123456789"), std::string::npos) << "an error number";
        for (const std::string& english : system)
            EXPECT_EQ(message.find(english), std::string::npos) << english;
    }
}

TEST(FileMessages, OnlyAMissingFileIsSaidToBeNowhere)
{
    for (const Problem problem : EveryProblem())
    {
        const std::string message = filemessages::OpenRefusal(kPath, problem);
        SCOPED_TRACE(message);
        EXPECT_EQ(message.rfind("Le fichier " + kPath + " ", 0), 0u);
        EXPECT_EQ(message.find("introuvable") != std::string::npos, problem == Problem::Missing);
    }
    EXPECT_EQ(filemessages::OpenRefusal(kPath, Problem::Missing), "Le fichier " + kPath + " est introuvable.");
    EXPECT_EQ(filemessages::OpenRefusal(kPath, Problem::Malformed),
              "Le fichier " + kPath + " n'est pas un dessin valide.");
}

TEST(FileMessages, ReasonsTellWhatTheUserCanDo)
{
    // A file that cannot be saved where it is: where to save it instead, on a
    // save only; an open has nothing to save elsewhere.
    const std::string elsewhere = " Enregistrez sous un autre nom, ou dans un dossier qui est à vous.";
    const std::string planted = "Son chemin passe par un lien symbolique qu'un autre utilisateur a placé dans un "
                                "dossier partagé\u00a0; ce lien n'est pas suivi.";
    EXPECT_EQ(filemessages::SaveRefusal("/tmp/x.tri", Problem::PlantedLink),
              "Le fichier /tmp/x.tri n'est pas enregistrable. " + planted + elsewhere);
    EXPECT_EQ(filemessages::OpenRefusal("/tmp/x.tri", Problem::PlantedLink),
              "Le fichier /tmp/x.tri ne peut pas être ouvert. " + planted);
    EXPECT_EQ(filemessages::SaveRefusal("/tmp/x.tri", Problem::OtherUsersFile),
              "Le fichier /tmp/x.tri n'est pas enregistrable. Il appartient à un autre utilisateur, dans un dossier "
              "partagé\u00a0: il n'est pas modifié." + elsewhere);
    // The read error keeps its own first sentence.
    EXPECT_EQ(filemessages::OpenRefusal("/tmp/x.tri", Problem::ReadError),
              "Le fichier /tmp/x.tri n'a pas pu être lu en entier. Le disque a signalé une erreur de lecture.");
    // A read error that is not the disk's says what the system said.
    EXPECT_EQ(filemessages::Reason({Problem::ReadError, EIO}), "Le disque a signalé une erreur de lecture.");
    EXPECT_EQ(filemessages::Reason({Problem::ReadError, ESTALE}),
              "Le disque réseau qui le contient ne répond plus. Vérifiez la connexion, puis réessayez.");
    // The user's own folder has its own words, the backups' theirs.
    EXPECT_EQ(filemessages::Reason(Problem::StateFolderNotPrivate),
              "Le dossier kavoru de $XDG_STATE_HOME (ou de ~/.local/state) appartient à un autre utilisateur, "
              "d'autres peuvent le lire, ou un lien qu'un autre utilisateur a placé y mène\u00a0: rendez-le à vous "
              "seul.");
    EXPECT_EQ(filemessages::Reason(Problem::BackupFolderNotPrivate).rfind("Son contenu actuel n'a pu être mis de "
                                                                          "côté",
                                                                          0),
              0u);
    // What stopped a backup decides what to do about it.
    EXPECT_NE(filemessages::Reason({Problem::NoBackup, EFBIG}).find("La copie dépasserait la taille de fichier "
                                                                    "permise."),
              std::string::npos);
    EXPECT_NE(filemessages::Reason({Problem::NoBackup, ENOSPC}).find("Libérez de la place"), std::string::npos);
    // Problem::Other is what the system said; without an errno, nothing.
    EXPECT_EQ(filemessages::Reason({Problem::Other, EPIPE}),
              "Le programme qui recevait les données s'est arrêté avant la fin.");
    EXPECT_EQ(filemessages::Reason({Problem::Other, 0}), "");

    EXPECT_EQ(filemessages::SaveRefusal("/media/clé/dessin.tri", Problem::DiskFull),
              "Le fichier /media/clé/dessin.tri n'est pas enregistrable. Le disque est plein. Libérez de la place "
              "ou choisissez un autre disque.");
    EXPECT_EQ(filemessages::SaveRefusal("/usr/dessin.tri", Problem::NoRightInFolder),
              "Le fichier /usr/dessin.tri n'est pas enregistrable. Vous n'avez pas le droit d'écrire dans ce "
              "dossier. Choisissez un autre dossier.");
}

// Names are shown as they are, unless a character in them would split the
// message or is no character at all: then quoted as coreutils quote them.
TEST(FileMessages, NamesThatAreNotPlainTextAreQuotedAsCoreutilsDo)
{
    const struct
    {
        std::string name;
        std::string shown;
    } cases[] = {
        {"/tmp/plans 2024/étage 3.tri", "/tmp/plans 2024/étage 3.tri"},
        {"/tmp/l'été.tri", "/tmp/l'été.tri"},
        {"a\nb.tri", "'a'$'\\n''b.tri'"},
        {"\n", "''$'\\n'"},
        {"a\n\tb", "'a'$'\\n\\t''b'"},
        {"\xff\xfe.tri", "''$'\\377\\376''.tri'"},
        {"x\x01y", "'x'$'\\001''y'"},
        {"\x7f", "''$'\\177'"},
        {"\xc3", "''$'\\303'"},                   // a character cut short
        {"\xc2\x85.tri", "''$'\\302\\205''.tri'"}, // a C1 control, U+0085
        {"\xe0\x80\x80", "''$'\\340\\200\\200'"}, // an overlong form
        {"é\n", "'é'$'\\n'"},
        {"l'a\n", "'l'\\''a'$'\\n'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filemessages::ShownName(c.name), c.shown);
}

} // namespace
