/*
 * Turns the outcome of a file operation into French sentences for the user. The refusal functions
 * start from a sentence saying what failed, ask Reason for the cause held in the Result, and join
 * the two through WithReason, which copes with a cause that has no words. Reason answers from the
 * Problem, and turns to the errno where the Problem says too little. ShownName stands apart: it
 * makes a file name printable, byte by byte, with PrintableLength and Escaped. Nothing is kept
 * between calls, so they may come in any order.
 */
#include "filemessages/filemessages.h"

#include <cerrno>
#include <cstring>

namespace filemessages
{

using safefile::Problem;
using safefile::Result;

namespace
{

// What the system said, for a refusal that has no name of its own: the
// errno, in plain words and with what the user can do. An errno without
// words of its own is named, so that someone who helps the user knows it.
std::string SystemSaid(int error)
{
    switch (error)
    {
    // No errno means nothing to add: the empty text makes WithReason leave its sentence as it is.
    case 0:
        return "";
    case ETXTBSY:
        return "C'est un programme en cours d'exécution\u00a0: le système interdit de le modifier. "
               "Enregistrez sous un autre nom.";
    case EBUSY:
        return "Le système le dit occupé (c'est peut-être un point de montage)\u00a0: il n'est pas modifié. "
               "Enregistrez sous un autre nom.";
    case EPIPE:
        return "Le programme qui recevait les données s'est arrêté avant la fin.";
    case ENOMEM:
        return "La mémoire manque. Fermez d'autres programmes, puis réessayez.";
    case EMFILE:
    case ENFILE:
        return "Trop de fichiers sont ouverts. Fermez d'autres programmes, puis réessayez.";
    case EINTR:
        return "L'opération a été interrompue. Réessayez.";
    case EAGAIN:
        return "Le système le dit momentanément indisponible. Réessayez.";
    // These three share one answer because trying again on the same file system would fail the
    // same way.
    case EINVAL:
    case ENOTSUP:
    case ENOSYS:
        return "Le système de fichiers de ce disque ne permet pas cette opération. Choisissez un autre disque.";
    case EMLINK:
        return "Il porte plus de noms que le système de fichiers n'en permet.";
    case EOVERFLOW:
        return "Il est trop grand pour ce système.";
    case EEXIST:
        return "Un fichier du même nom est apparu pendant l'opération. Réessayez.";
    case ESTALE:
    case ENOTCONN:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ECONNRESET:
    case ECONNABORTED:
        return "Le disque réseau qui le contient ne répond plus. Vérifiez la connexion, puis réessayez.";
    default:
        break;
    }
    // strerrorname_np gives the symbol, such as "EPERM", and null for a number it does not know.
    // Building a string from null is undefined, hence the test before the name is joined in.
    const char* name = ::strerrorname_np(error);
    return std::string("Le système a refusé l'opération (erreur ") + (name != nullptr ? name : "inconnue") + ").";
}

// The backup that a rewrite in place needs could not be made: why, from the
// errno that stopped it.
std::string NoBackupReason(int error)
{
    const std::string first = "Son contenu actuel n'a pu être mis de côté nulle part avant d'être réécrit\u00a0: il "
                              "n'est pas modifié.";
    // A size limit stays where it is however much space is freed, so EFBIG gets advice of its own.
    if (error == EFBIG)
        return first + " La copie dépasserait la taille de fichier permise. Enregistrez sous un autre nom.";
    return first + " Libérez de la place, ou enregistrez sous un autre nom ou dans un autre dossier.";
}

// What a user can do about a file that cannot be saved where it is.
const char kElsewhere[] = " Enregistrez sous un autre nom, ou dans un dossier qui est à vous.";

// The part of a save's reason that only a save has: what to do instead.
std::string SaveAdvice(Problem problem)
{
    // Each advice starts with a space because SaveRefusal appends it straight to Reason's text.
    // The problems listed here all have a reason in Reason, so that space never opens the joined
    // text.
    switch (problem)
    {
    case Problem::NoRightToWrite:
    case Problem::PlantedLink:
    case Problem::OtherUsersFile:
    case Problem::SharedHardLink:
        return kElsewhere;
    case Problem::IsFolder:
        return " Choisissez un nom de fichier.";
    case Problem::SpecialFile:
        return " Enregistrez sous un autre nom.";
    // Covers the problems whose reason already says what to do, such as DiskFull, and those with
    // no advice to give.
    default:
        return "";
    }
}

// Joins with one space, or gives the sentence alone when there is no reason, so that no message
// ends in a stray space.
std::string WithReason(const std::string& sentence, const std::string& reason)
{
    return reason.empty() ? sentence : sentence + ' ' + reason;
}

// The length of the UTF-8 character that starts at `at`, or 0 for a byte
// that starts none, or a character that a terminal would not print (a
// control character, C0 or C1).
std::size_t PrintableLength(const std::string& text, std::size_t at)
{
    // Past the end this reads as 0, which lies outside every range tested below. A character cut
    // short by the end of the text is thus refused without reading beyond it.
    const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned first = byte(at);
    if (first < 0x20 || first == 0x7f)
        return 0;
    if (first < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xbf; // the second byte's range
    // Lead bytes start at 0xc2: 0x80 to 0xbf can only continue a character, and 0xc0 and 0xc1
    // could only begin an overlong form. They all reach the final else.
    if (first >= 0xc2 && first <= 0xdf)
        length = 2;
    else if (first >= 0xe0 && first <= 0xef)
    {
        length = 3;
        // After 0xe0, a second byte below 0xa0 would be an overlong form; after 0xed, one above
        // 0x9f would encode a UTF-16 surrogate. Neither is valid UTF-8.
        low = first == 0xe0 ? 0xa0 : 0x80;
        high = first == 0xed ? 0x9f : 0xbf;
    }
    else if (first >= 0xf0 && first <= 0xf4)
    {
        length = 4;
        // The same care for four bytes: 0xf0 needs at least 0x90 to avoid an overlong form, and
        // 0xf4 at most 0x8f to stay within U+10FFFF.
        low = first == 0xf0 ? 0x90 : 0x80;
        high = first == 0xf4 ? 0x8f : 0xbf;
    }
    else
        return 0;
    // For example "é" is c3 a9: c3 sets length 2, a9 lies in 80 to bf, and the result is 2. A lone
    // c3 at the end reads 0 here and is refused.
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    // The third and fourth bytes have no special ranges; a two-byte character skips this loop.
    for (std::size_t i = 2; i < length; ++i)
    {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xbf)
            return 0;
    }
    // U+0080 to U+009F, the C1 controls.
    return first == 0xc2 && byte(at + 1) < 0xa0 ? 0 : length;
}

// A byte as $'...' writes it.
std::string Escaped(unsigned char byte)
{
    // The letters follow the codes 7 to 13 in order, so the byte less '\a' is the index: a newline
    // is 10, 10 - 7 = 3, and kLetters[3] is 'n'.
    static const char kLetters[] = "abtnvfr";
    if (byte >= '\a' && byte <= '\r')
        return std::string("\\") + kLetters[byte - '\a'];
    // Three octal digits hold any byte, and leading zeros are kept: 0x1b gives \033 and 0xff gives
    // \377. The closing '\0' ends the string that is returned.
    const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                          static_cast<char>('0' + (byte & 7)), '\0'};
    return octal;
}

} // namespace

// Gives the name back untouched when it is printable throughout, even with spaces or apostrophes,
// and quoted as a shell would read it otherwise. The first pass decides, the second writes: a,
// newline, b becomes 'a'$'\n''b'.
std::string ShownName(const std::string& name)
{
    bool plain = true;
    for (std::size_t at = 0; at < name.size() && plain;)
    {
        const std::size_t length = PrintableLength(name, at);
        plain = length != 0;
        // A length of 0 does not move `at`, but it has just cleared `plain`, which ends the loop.
        at += length;
    }
    if (plain)
        return name;
    // Quoted runs of printable characters, and the other bytes, each run of
    // them as one $'\ooo...', as coreutils do.
    std::string shown = "'";
    // A quote is open at every turn of the loop: $'...' when this is true, '...' when it is false.
    // Both close with the same sign, which is why one final quote suits either.
    bool escaping = false;
    for (std::size_t at = 0; at < name.size();)
    {
        const std::size_t length = PrintableLength(name, at);
        if (length == 0)
        {
            // Closes the plain run and opens an escaped one; further unprintable bytes join the
            // run already open.
            shown += escaping ? "" : "'$'";
            escaping = true;
            shown += Escaped(static_cast<unsigned char>(name[at]));
            // One byte at a time, because a byte that starts no character says nothing about where
            // the next one begins.
            ++at;
            continue;
        }
        // Closes the escaped run and opens a plain one, so that the text after it is taken
        // literally.
        shown += escaping ? "''" : "";
        escaping = false;
        // No escape works inside '...', so an apostrophe closes the quotes, stands alone behind a
        // backslash, and opens them again.
        shown += name[at] == '\'' ? std::string("'\\''") : name.substr(at, length);
        at += length;
    }
    return shown + '\'';
}

// Gives whole sentences whose "Il" or "Son" refers to the file, so they read well after a sentence
// that names it. The switch has no default, which lets a compiler warn when a new Problem is not
// handled here.
std::string Reason(const Result& result)
{
    switch (result.GetProblem())
    {
    // Nothing to add: OpenRefusal words Missing and Malformed itself.
    case Problem::NoProblem:
    case Problem::Missing:
    case Problem::Malformed:
        return "";
    case Problem::Other:
        return SystemSaid(result.GetError());
    case Problem::FolderMissing:
        return "Le dossier qui doit le contenir n'existe pas.";
    case Problem::NotAFolder:
        return "Une partie de son chemin n'est pas un dossier.";
    case Problem::NoRightToRead:
        return "Vous n'avez pas le droit de le lire.";
    case Problem::NoRightToWrite:
        return "Vous n'avez pas le droit de le modifier.";
    case Problem::NoRightInFolder:
        return "Vous n'avez pas le droit d'écrire dans ce dossier. Choisissez un autre dossier.";
    case Problem::IsFolder:
        return "C'est un dossier.";
    case Problem::FolderName:
        return "Son nom désigne un dossier, pas un fichier\u00a0: il se termine par «\u00a0/\u00a0», «\u00a0.\u00a0» "
               "ou «\u00a0..\u00a0». Donnez un nom de fichier.";
    case Problem::SpecialFile:
        return "Ce n'est pas un fichier ordinaire.";
    case Problem::SameAsSource:
        return "C'est le dessin lui-même\u00a0: son image le remplacerait.";
    case Problem::PlantedLink:
        return "Son chemin passe par un lien symbolique qu'un autre utilisateur a placé dans un dossier partagé\u00a0; "
               "ce lien n'est pas suivi.";
    case Problem::OtherUsersFile:
        return "Il appartient à un autre utilisateur, dans un dossier partagé\u00a0: il n'est pas modifié.";
    case Problem::SharedHardLink:
        return "Il porte d'autres noms, dans un dossier partagé\u00a0: il n'est pas modifié.";
    case Problem::TooManyLinks:
        return "Son chemin passe par trop de liens symboliques, ou par une boucle de liens.";
    case Problem::NameTooLong:
        return "Son nom est trop long. Choisissez un nom plus court.";
    case Problem::DiskFull:
        return "Le disque est plein. Libérez de la place ou choisissez un autre disque.";
    case Problem::QuotaExceeded:
        return "Votre quota d'espace disque est atteint. Libérez de la place ou choisissez un autre disque.";
    case Problem::ReadOnlyFileSystem:
        return "Le disque n'accepte que la lecture. Choisissez un autre disque.";
    case Problem::FileTooLarge:
        return "Il dépasserait la taille de fichier permise.";
    case Problem::NoBackup:
        return NoBackupReason(result.GetError());
    case Problem::BackupFolderNotPrivate:
        return "Son contenu actuel n'a pu être mis de côté avant d'être réécrit\u00a0: le dossier de vos "
               "sauvegardes (kavoru, dans $XDG_STATE_HOME ou ~/.local/state) appartient à un autre utilisateur ou "
               "d'autres peuvent le lire. Il n'est pas modifié. Rendez ce dossier à vous seul, ou enregistrez sous "
               "un autre nom dans un dossier qui est à vous.";
    case Problem::StateFolderNotPrivate:
        return "Le dossier kavoru de $XDG_STATE_HOME (ou de ~/.local/state) appartient à un autre utilisateur, "
               "d'autres peuvent le lire, ou un lien qu'un autre utilisateur a placé y mène\u00a0: rendez-le à "
               "vous seul.";
    case Problem::ReadError:
        // The read's own errno, where it is not the disk's failure.
        if (result.GetError() != 0 && result.GetError() != EIO)
            return SystemSaid(result.GetError());
        // Reached for EIO, and for an errno of 0, which SystemSaid would turn into an empty
        // reason.
        return "Le disque a signalé une erreur de lecture.";
    case Problem::WriteError:
        return "Le disque a signalé une erreur d'écriture.";
    case Problem::Changed:
        return "Un autre programme l'a remplacé pendant l'opération. Réessayez.";
    }
    return "";
}

// The problems with a sentence of their own are tested first; the rest share the last one. `path`
// goes into the text as given, so a caller that wants it escaped passes it through ShownName
// beforehand.
std::string OpenRefusal(const std::string& path, const Result& result)
{
    if (result == Problem::Missing)
        return "Le fichier " + path + " est introuvable.";
    if (result == Problem::Malformed)
        return "Le fichier " + path + " n'est pas un dessin valide.";
    if (result == Problem::ReadError)
        return WithReason("Le fichier " + path + " n'a pas pu être lu en entier.", Reason(result));
    return WithReason("Le fichier " + path + " ne peut pas être ouvert.", Reason(result));
}

// Sentence, reason, then advice: for IsFolder the user reads that the file cannot be saved, that
// it is a folder, and that a file name should be chosen. When both reason and advice are empty the
// sentence stands alone.
std::string SaveRefusal(const std::string& path, const Result& result)
{
    return WithReason("Le fichier " + path + " n'est pas enregistrable.",
                      Reason(result) + SaveAdvice(result.GetProblem()));
}

std::string LeftBackupsNotice(const std::string& path, const std::vector<std::string>& backups)
{
    // An empty text tells the caller that there is nothing to announce.
    if (backups.empty())
        return "";
    // Joined with commas in the caller's order; the first name gets no comma because `names` is
    // still empty.
    std::string names;
    for (const std::string& backup : backups)
        names += (names.empty() ? "" : ", ") + backup;
    // Singular and plural differ throughout the French sentence, and with several backups the user
    // must also be told which one to copy.
    if (backups.size() == 1)
        return "Le fichier " + path + " a une sauvegarde qu'un enregistrement interrompu a laissée\u00a0: " + names +
               ". Si le fichier est complet, effacez-la\u00a0; sinon, copiez-la sur le fichier pour retrouver son "
               "ancien contenu, puis effacez-la.";
    return "Le fichier " + path + " a des sauvegardes que des enregistrements interrompus ont laissées\u00a0: " +
           names + ". Si le fichier est complet, effacez-les\u00a0; sinon, copiez la plus récente sur le fichier "
           "pour retrouver son ancien contenu, puis effacez-les.";
}

// `said` is quoted as it comes, beside the status number.
std::string PictureLibraryFailed(int status, const std::string& said)
{
    return "La bibliothèque Cairo n'a pas pu faire l'image (erreur " + std::to_string(status) + "\u00a0: " + said +
           ").";
}

// Standard output has no path to name and no other place to suggest, so SaveAdvice is left out.
std::string StandardOutputRefusal(const Result& result)
{
    return WithReason("L'image n'a pas pu être écrite sur la sortie standard.", Reason(result));
}

} // namespace filemessages
