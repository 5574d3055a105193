#include "main/commandline.h"

#include <cstdio>
#include <vector>

#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/msgout.h>

#ifndef KAVORU_VERSION
#define KAVORU_VERSION "?"
#endif

namespace
{
const wxCmdLineEntryDesc kEntries[] = {
    {wxCMD_LINE_SWITCH, "h", "help", "affiche cette aide et quitte", wxCMD_LINE_VAL_NONE,
     wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_SWITCH, nullptr, "version", "affiche la version de Kavoru et quitte",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_PARAM, nullptr, nullptr, "FICHIER.tri", wxCMD_LINE_VAL_STRING,
     wxCMD_LINE_PARAM_OPTIONAL},
    wxCMD_LINE_DESC_END};

// File names are bytes: UTF-8 as a rule, and anything else kept byte for byte.
wxString FromArgument(const char* argument)
{
    const wxString text = wxString::FromUTF8(argument);
    return text.empty() ? wxString(argument, wxConvISO8859_1) : text;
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
} // namespace

CommandLine ParseCommandLine(int argc, char** argv)
{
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
        std::fprintf(stderr, "Pour l'aide : kavoru --help\n");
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
    {
        wxFileName path(parser.GetParam(0));
        path.MakeAbsolute();
        result.drawing = path.GetFullPath();
    }
    return result;
}
