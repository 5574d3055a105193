#include "main/commandline.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/msgout.h>

#include "drawingfile/drawingfile.h"
#include "platform/french.h"

// The project's version, given by the build.
#ifndef KAVORU_VERSION
#error "KAVORU_VERSION is not defined"
#endif

namespace
{
const wxCmdLineEntryDesc kEntries[] = {
    {wxCMD_LINE_SWITCH, "h", "help", "affiche cette aide et quitte", wxCMD_LINE_VAL_NONE,
     wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_SWITCH, "V", "version", "affiche la version de Kavoru et quitte",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_PARAM, nullptr, nullptr, "FICHIER.tri", wxCMD_LINE_VAL_STRING,
     wxCMD_LINE_PARAM_OPTIONAL},
    wxCMD_LINE_DESC_END};

// Arguments as the parser and its messages show them: UTF-8 as a rule,
// anything else taken as ISO 8859-1.
wxString FromArgument(const char* argument)
{
    return wxString::FromUTF8(drawingfile::TextAsUtf8(argument));
}

// The parser's parameter is text, which cannot give the bytes of a name in
// another encoding back: they come from the argument that it was made from.
// Every other argument is ASCII (the options and "--"), so the one argument
// that shows as the parameter is it.
std::string ArgumentShownAs(const wxString& shown, int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (FromArgument(argv[i]) == shown)
            return argv[i];
    }
    return {};
}

// Made absolute as the toolkit makes it ("~" and "." and ".." resolved in
// the text), but byte for byte: wxFileName only looks at ASCII characters,
// and ISO 8859-1 gives every byte a character of its own and takes it back.
std::string AbsolutePath(const std::string& path)
{
    // A working directory that is gone gives an empty one, as the toolkit's.
    std::error_code ignored;
    const std::string cwd = std::filesystem::current_path(ignored);
    wxFileName absolute(wxString(path.c_str(), wxConvISO8859_1));
    absolute.MakeAbsolute(wxString(cwd.c_str(), wxConvISO8859_1));
    // Only a home folder ("~") named in characters beyond ISO 8859-1 fails
    // to convert back; the name as given still leads to the file.
    const wxString full = absolute.GetFullPath(); // owns what mb_str gives
    const wxScopedCharBuffer bytes = full.mb_str(wxConvISO8859_1);
    return bytes.length() > 0 ? std::string(bytes.data(), bytes.length()) : path;
}

// The toolkit's parser writes through its message output, which has no
// default before the toolkit starts.
class MessagesTo
{
public:
    explicit MessagesTo(FILE* stream) : output(stream, wxConvUTF8), previous(wxMessageOutput::Set(&output)) {}
    ~MessagesTo() { wxMessageOutput::Set(previous); }
    MessagesTo(const MessagesTo&) = delete;
    MessagesTo& operator=(const MessagesTo&) = delete;

private:
    wxMessageOutputStderr output;
    wxMessageOutput* previous;
};

// Whether the parser may have to speak: its usage and its complaints are in
// the toolkit's catalog, which a plain start, naming at most a drawing, does
// without until its window is up.
bool MayAnswer(int argc, char** argv)
{
    return argc > 2 || (argc == 2 && argv[1][0] == '-');
}
} // namespace

CommandLine ParseCommandLine(int argc, char** argv)
{
    if (MayAnswer(argc, argv))
        LoadToolkitFrench();
    std::vector<wxString> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(FromArgument(argv[i]));
    std::vector<wxChar*> pointers;
    for (wxString& argument : arguments)
        pointers.push_back(const_cast<wxChar*>(argument.wc_str()));
    pointers.push_back(nullptr);

    wxCmdLineParser parser(kEntries, argc, pointers.data());
    // Before the toolkit starts, a narrow string is read in the C library's
    // locale, which is still "C": say that it is UTF-8. The entries above
    // keep to ASCII for the same reason.
    parser.SetLogo(wxString::FromUTF8("Kavoru, éditeur de dessins faits de dix triangles au plus.\n"
                                      "Ouvre le dessin FICHIER.tri s'il est donné."));
    CommandLine result;
    int outcome = 0;
    {
        const MessagesTo errors(stderr);
        outcome = parser.Parse(false);
    }
    if (outcome == -1)
    {
        const MessagesTo help(stdout);
        parser.Usage();
        result.start = false;
        return result;
    }
    if (outcome != 0)
    {
        std::fprintf(stderr, "Pour l'aide\u00a0: kavoru --help\n");
        result.start = false;
        result.status = 2;
        return result;
    }
    if (parser.Found("version"))
    {
        std::printf("Kavoru, version %s\n", KAVORU_VERSION);
        result.start = false;
        return result;
    }
    if (parser.GetParamCount() == 1)
        result.drawing = AbsolutePath(ArgumentShownAs(parser.GetParam(0), argc, argv));
    return result;
}
