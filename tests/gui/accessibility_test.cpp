// What a screen reader finds in Kavoru's windows, read back from GTK's own
// accessibility objects: the canvas tells the drawing, the controls carry
// their labels, the dialogs say they are dialogs.

#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include <glib.h>
#include <gtk/gtk.h>
#include <wx/listbox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "dialoghooks.h"
#include "guitest.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"
#include "scenesetup.h"
#include "scratchfolder.h"

namespace
{
// The first widget of `type` at or under `widget`: what the keyboard and
// the screen reader meet inside a control's native handle.
GtkWidget* Find(GtkWidget* widget, GType type)
{
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type))
        return widget;
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    GList* const children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* child = children; child && !found; child = child->next)
        found = Find(GTK_WIDGET(child->data), type);
    g_list_free(children);
    return found;
}

AtkObject* Accessible(wxWindow& window, GType type = GTK_TYPE_WIDGET)
{
    GtkWidget* const widget = Find(window.GetHandle(), type);
    return widget ? gtk_widget_get_accessible(widget) : nullptr;
}

std::string Name(AtkObject* object)
{
    const char* name = object ? atk_object_get_name(object) : nullptr;
    return name ? name : "(none)";
}

std::string Description(CMainFrame& frame)
{
    const char* text = atk_object_get_description(Accessible(*frame.GetCanvas()));
    return text ? text : "(none)";
}
} // namespace

class AccessibilityTest : public MainFrameTest
{
};

// The description follows every change to the drawing: settings for new
// triangles are no change, a drawn triangle, a renaming, a deletion, an
// undo and the background are.
TEST_F(AccessibilityTest, CanvasTellsTheDrawing)
{
    EXPECT_EQ(Name(Accessible(*frame->GetCanvas())), "Dessin");

    {
        wxTEST_DIALOG(SendCommand(*frame, ID_BGCOLOR),
                      wxExpectModal<CouleurDialog>(wxColour(10, 20, 30)));
    }
    EXPECT_EQ(Description(*frame), "Aucun triangle. Fond\u00a0: rouge 10, vert 20, bleu 30.");
    {
        wxTEST_DIALOG(SendCommand(*frame, ID_COLOR),
                      wxExpectModal<CouleurDialog>(wxColour(200, 0, 0)));
    }
    {
        wxTEST_DIALOG(SendCommand(*frame, ID_TRAIT), wxExpectModal<EpaisseurDialog>(3));
    }
    EXPECT_EQ(Description(*frame), "Aucun triangle. Fond\u00a0: rouge 10, vert 20, bleu 30.");

    StartDrawing(*frame);
    ReleaseAt(*frame, {{-100, -80}, {100, -80}, {0, 100}});
    const std::string first = frame->GetTriangle(0)->GetNom().utf8_string();
    EXPECT_EQ(Description(*frame), "1 triangle. " + first +
                                       "\u00a0: rouge 200, vert 0, bleu 0, épaisseur 3. Fond\u00a0: rouge "
                                       "10, vert 20, bleu 30.");

    AppendTriangle(*frame, {0, 0}, {50, 0}, {0, 50}, wxColour(0, 255, 0), "toit", 1);
    frame->MiseAJour();
    frame->DrawingChanged();
    frame->Actualiser();
    {
        TriPropEdit edit;
        edit.name = "maison";
        wxTEST_DIALOG(frame->ShowTriProp(0), wxExpectModal<TriPropDialog>(edit));
    }
    const std::string both =
        "2 triangles, du fond au premier plan. maison\u00a0: rouge 200, vert 0, bleu 0, épaisseur 3. "
        "toit\u00a0: rouge 0, vert 255, bleu 0, épaisseur 1. Fond\u00a0: rouge 10, vert 20, bleu 30.";
    EXPECT_EQ(Description(*frame), both);

    frame->SupprTri(0);
    EXPECT_EQ(Description(*frame),
              "1 triangle. toit\u00a0: rouge 0, vert 255, bleu 0, épaisseur 1. Fond\u00a0: rouge 10, vert "
              "20, bleu 30.");
    SendCommand(*frame, ID_UNDO);
    EXPECT_EQ(Description(*frame), both);
}

// Each control by its own visible label (the colon left out), every dialog
// as a dialog; the main window stays a frame.
TEST_F(AccessibilityTest, ControlsAndDialogsAsAScreenReaderFindsThem)
{
    struct Control
    {
        wxWindow* window;
        GType type; // the widget that takes the keyboard
        const char* name;
    };
    const GType scale = GTK_TYPE_SCALE;
    CouleurDialog& colour = *frame->GetDlgCouleur();
    TriPropDialog& prop = *frame->GetDlgTriProp();
    const Control controls[] = {
        {colour.GetItemRouge(), scale, "Rouge"},
        {colour.GetItemVert(), scale, "Vert"},
        {colour.GetItemBleu(), scale, "Bleu"},
        {prop.GetItemRouge(), scale, "Rouge"},
        {prop.GetItemVert(), scale, "Vert"},
        {prop.GetItemBleu(), scale, "Bleu"},
        {prop.GetItemNom(), GTK_TYPE_ENTRY, "Identifiant des triangles"},
        {prop.GetItemSpin(), GTK_TYPE_SPIN_BUTTON, "Epaisseur du trait"},
        {frame->GetDlgEpaisseur()->GetItemSlider(), scale, "Choisir l'épaisseur du trait"},
        {frame->GetDlgTriangles()->GetItemList(), GTK_TYPE_TREE_VIEW, "Liste des triangles"},
    };
    for (const Control& c : controls)
        EXPECT_EQ(Name(Accessible(*c.window, c.type)), c.name);

    wxDialog* const dialogs[] = {&colour, &prop, frame->GetDlgEpaisseur(),
                                 frame->GetDlgTriangles(), frame->GetDlgVersion()};
    for (wxDialog* dialog : dialogs)
        EXPECT_EQ(atk_object_get_role(Accessible(*dialog)), ATK_ROLE_DIALOG) << dialog->GetTitle();
    EXPECT_EQ(atk_object_get_role(Accessible(*frame)), ATK_ROLE_FRAME);
}

// Names beyond ASCII, as a drawing file brings them and as the properties
// dialog takes them, are read out intact: nothing on their way may go
// through the C library's locale, whose character set is ASCII in "C".
TEST_F(AccessibilityTest, NamesBeyondAsciiAreReadIntact)
{
    const ScratchFolder folder("kavoru-names");
    const std::filesystem::path drawing = folder / "noms.tri";
    ASSERT_TRUE(WriteFile(drawing, "2\n10 20 30 \n\n"
                                   "maïson\n-100 -80 100 -80 0 100 \n200 0 0 \n3 \n\n"
                                   "三角形\n0 0 50 0 0 50 \n0 255 0 \n1 \n\n"));
    frame->OpenDrawing(drawing.string());
    ASSERT_EQ(frame->GetNumTri(), 2);
    EXPECT_EQ(Description(*frame),
              "2 triangles, du fond au premier plan. maïson\u00a0: rouge 200, vert 0, bleu 0, épaisseur 3. "
              "三角形\u00a0: rouge 0, vert 255, bleu 0, épaisseur 1. Fond\u00a0: rouge 10, vert 20, bleu 30.");

    {
        TriPropEdit edit;
        edit.name = "église🏠";
        wxTEST_DIALOG(frame->ShowTriProp(1), wxExpectModal<TriPropDialog>(edit));
    }
    EXPECT_EQ(Description(*frame),
              "2 triangles, du fond au premier plan. maïson\u00a0: rouge 200, vert 0, bleu 0, épaisseur 3. "
              "église🏠\u00a0: rouge 0, vert 255, bleu 0, épaisseur 1. Fond\u00a0: rouge 10, vert 20, bleu 30.");
}

// The same under LANG=C and with no LANG at all. A program's locale is
// settled as it starts, from its environment, so the case above runs again
// in a child of this test program, on the same display. The character set
// is ASCII there whatever the program does with the locale, whereas under
// the UTF-8 locale that the tests usually get, a conversion through the
// locale would pass were the program to adopt it. LC_ALL and the other LC_
// variables are left out, so that LANG alone decides.
TEST(AccessibilityLocales, NamesAreReadIntactUnderTheCLocale)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const struct
    {
        const char* name;
        const char* lang; // null: no LANG
    } cases[] = {{"LANG=C", "C"}, {"no LANG", nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        gchar** environment = g_get_environ();
        gchar** const names = g_listenv();
        for (gchar** name = names; *name; ++name)
        {
            if (g_str_has_prefix(*name, "LC_"))
                environment = g_environ_unsetenv(environment, *name);
        }
        g_strfreev(names);
        environment = c.lang ? g_environ_setenv(environment, "LANG", c.lang, TRUE)
                             : g_environ_unsetenv(environment, "LANG");
        std::string filter = "--gtest_filter=AccessibilityTest.NamesBeyondAsciiAreReadIntact";
        char* argv[] = {const_cast<char*>(self.c_str()), filter.data(), nullptr};
        gchar* out = nullptr;
        gchar* err = nullptr;
        gint status = 0;
        GError* error = nullptr;
        const bool ran = g_spawn_sync(nullptr, argv, environment, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err,
                                      &status, &error);
        g_strfreev(environment);
        const std::string why = error ? error->message : "";
        g_clear_error(&error);
        ASSERT_TRUE(ran) << why;
        const std::string output = std::string(out ? out : "") + (err ? err : "");
        g_free(out);
        g_free(err);
        // A filter that matched nothing would pass too: the one case must run.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                    output.find("[  PASSED  ] 1 test.") != std::string::npos)
            << output;
    }
}
