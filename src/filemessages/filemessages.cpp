#include "filemessages/filemessages.h"

namespace filemessages
{

using safefile::Problem;

std::string Reason(Problem problem)
{
    switch (problem)
    {
    case Problem::NoProblem:
    case Problem::Missing:
    case Problem::Other:
        return "";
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
        return "Il appartient à un autre utilisateur, dans un dossier partagé\u00a0: il n'est pas modifié. "
               "Choisissez un autre nom.";
    case Problem::SharedHardLink:
        return "Il porte d'autres noms, dans un dossier partagé\u00a0: il n'est pas modifié. Choisissez un autre nom.";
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
        return "Son contenu actuel n'a pu être mis de côté nulle part avant d'être réécrit\u00a0: il n'est pas modifié. "
               "Libérez de la place, ou enregistrez sous un autre nom ou dans un autre dossier.";
    case Problem::ReadError:
        return "Le disque a signalé une erreur de lecture.";
    case Problem::WriteError:
        return "Le disque a signalé une erreur d'écriture.";
    case Problem::Changed:
        return "Un autre programme l'a remplacé pendant l'opération. Réessayez.";
    }
    return "";
}

namespace
{

std::string WithReason(const std::string& sentence, Problem problem)
{
    const std::string reason = Reason(problem);
    return reason.empty() ? sentence : sentence + ' ' + reason;
}

} // namespace

std::string OpenRefusal(const std::string& path, Problem problem)
{
    if (problem == Problem::Missing)
        return "Le fichier " + path + " est introuvable.";
    if (problem == Problem::ReadError)
        return WithReason("Le fichier " + path + " n'a pas pu être lu en entier.", problem);
    return WithReason("Le fichier " + path + " ne peut pas être ouvert.", problem);
}

std::string MalformedDrawing(const std::string& path)
{
    return "Le fichier " + path + " n'est pas un dessin valide.";
}

std::string SaveRefusal(const std::string& path, Problem problem)
{
    return WithReason("Le fichier " + path + " n'est pas enregistrable.", problem);
}

std::string StandardOutputRefusal(Problem problem)
{
    return WithReason("L'image n'a pas pu être écrite sur la sortie standard.", problem);
}

} // namespace filemessages
