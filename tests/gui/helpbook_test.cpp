// The help book as the help window reads it: its contents and its index reach
// every page and every shortcut, and its search finds what a user looks for.

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <wx/html/helpctrl.h>
#include <wx/html/helpdata.h>

#include "guitest.h"
#include "mainframe/mainframe.h"

namespace
{
std::string PageOf(const wxHtmlHelpDataItem& item)
{
    const std::string page = item.page.utf8_string();
    return page.substr(0, page.find('#'));
}

std::set<std::string> PagesOf(const wxHtmlHelpDataItems& items)
{
    std::set<std::string> pages;
    for (size_t i = 0; i < items.GetCount(); ++i)
        pages.insert(PageOf(items[i]));
    return pages;
}

std::vector<std::string> NamesOf(const wxHtmlHelpDataItems& items)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < items.GetCount(); ++i)
        names.push_back(items[i].name.utf8_string());
    return names;
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The pages where the help window's "Chercher" finds `word`, in any case.
std::set<std::string> FoundBySearch(wxHtmlHelpData& data, const wxString& word)
{
    std::set<std::string> pages;
    wxHtmlSearchStatus search(&data, word, false, false);
    while (search.IsActive())
    {
        if (search.Search() && search.GetCurItem())
            pages.insert(PageOf(*search.GetCurItem()));
    }
    return pages;
}

class HelpBookTest : public MainFrameTest
{
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        ASSERT_TRUE(frame->LoadHelpBookOnce());
        data = frame->GetHelp()->GetHelpData();
    }

    wxHtmlHelpData* data = nullptr;
};
} // namespace

// Every page of the book is in the contents and linked from the welcome
// page, and every entry of the contents and the index leads to a page that
// exists.
TEST_F(HelpBookTest, ContentsAndIndexReachEveryPage)
{
    const std::set<std::string> contents = PagesOf(data->GetContentsArray());
    const std::set<std::string> index = PagesOf(data->GetIndexArray());
    const std::string welcome = ReadAll("aide/index.html");
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator("aide"))
    {
        if (entry.path().extension() != ".html")
            continue;
        ++pages;
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(contents.count("aide/" + name), 1u) << name << " is not in the contents";
        if (name != "index.html")
        {
            EXPECT_NE(welcome.find("href=\"" + name + "\""), std::string::npos)
                << name << " is not in the welcome page's contents";
        }
    }
    EXPECT_GE(pages, 18);
    for (const std::set<std::string>* listed : {&contents, &index})
    {
        for (const std::string& page : *listed)
            EXPECT_TRUE(std::filesystem::is_regular_file(page)) << page << " is listed but missing";
    }
}

// Each shortcut of the shortcuts' page ("Ctrl++ ou Ctrl+=" is two) is an
// entry of the index, or part of one.
TEST_F(HelpBookTest, TheIndexNamesEveryShortcut)
{
    const std::vector<std::string> names = NamesOf(data->GetIndexArray());
    const std::string page = ReadAll("aide/raccourcis.html");
    const std::regex row("<tr><td>([^<]+)</td>");
    int shortcuts = 0;
    for (auto match = std::sregex_iterator(page.begin(), page.end(), row); match != std::sregex_iterator(); ++match)
    {
        std::string keys = (*match)[1];
        for (size_t or_ = keys.find(" ou "); or_ != std::string::npos; or_ = keys.find(" ou "))
            keys.replace(or_, 4, "\n");
        std::istringstream each(keys);
        for (std::string key; std::getline(each, key);)
        {
            ++shortcuts;
            bool named = false;
            for (const std::string& name : names)
            {
                const size_t at = name.find(key);
                // "Ctrl+-" is not found in "Ctrl+-…" of a longer shortcut.
                named = named || (at != std::string::npos &&
                                  (at + key.size() == name.size() || name[at + key.size()] == ' '));
            }
            EXPECT_TRUE(named) << key << " has no entry in the index";
        }
    }
    EXPECT_GE(shortcuts, 18) << "the shortcuts' table was not read";
}

// The help window's search, in its "Chercher" tab and in the index's
// filter, finds the colour sliders and the zoom.
TEST_F(HelpBookTest, TheSearchFindsTheSlidersAndTheZoom)
{
    const struct
    {
        const char* word;
        const char* page;
    } cases[] = {{"Bleu", "aide/couleur.html"}, {"Zoom", "aide/fenetre.html"}};
    const std::vector<std::string> names = NamesOf(data->GetIndexArray());
    for (const auto& c : cases)
    {
        EXPECT_EQ(FoundBySearch(*data, c.word).count(c.page), 1u) << c.word;
        int entries = 0;
        for (const std::string& name : names)
            entries += wxString::FromUTF8(name).Lower().Contains(wxString(c.word).Lower());
        EXPECT_GE(entries, 1) << "no index entry holds " << c.word;
    }
}
