// What a screen reader finds in Kavoru's windows, read back from GTK's own
// accessibility objects: the canvas tells the drawing, the controls carry
// their labels, the dialogs say they are dialogs.

#include <string>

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
    EXPECT_EQ(Description(*frame), "Aucun triangle. Fond : rouge 10, vert 20, bleu 30.");
    {
        wxTEST_DIALOG(SendCommand(*frame, ID_COLOR),
                      wxExpectModal<CouleurDialog>(wxColour(200, 0, 0)));
    }
    {
        wxTEST_DIALOG(SendCommand(*frame, ID_TRAIT), wxExpectModal<EpaisseurDialog>(3));
    }
    EXPECT_EQ(Description(*frame), "Aucun triangle. Fond : rouge 10, vert 20, bleu 30.");

    StartDrawing(*frame);
    ReleaseAt(*frame, {{-100, -80}, {100, -80}, {0, 100}});
    const std::string first = frame->GetTriangle(0)->GetNom().utf8_string();
    EXPECT_EQ(Description(*frame), "1 triangle. " + first +
                                       " : rouge 200, vert 0, bleu 0, épaisseur 3. Fond : rouge "
                                       "10, vert 20, bleu 30.");

    AppendTriangle(*frame, {0, 0}, {50, 0}, {0, 50}, wxColour(0, 255, 0), "toit", 1);
    frame->MiseAJour();
    frame->Actualiser();
    {
        TriPropEdit edit;
        edit.name = "maison";
        wxTEST_DIALOG(frame->ShowTriProp(0), wxExpectModal<TriPropDialog>(edit));
    }
    const std::string both =
        "2 triangles, du fond au premier plan. maison : rouge 200, vert 0, bleu 0, épaisseur 3. "
        "toit : rouge 0, vert 255, bleu 0, épaisseur 1. Fond : rouge 10, vert 20, bleu 30.";
    EXPECT_EQ(Description(*frame), both);

    frame->SupprTri(0);
    EXPECT_EQ(Description(*frame),
              "1 triangle. toit : rouge 0, vert 255, bleu 0, épaisseur 1. Fond : rouge 10, vert "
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
        {colour.GetItemBleu(), scale, "Blue"},
        {prop.GetItemRouge(), scale, "Rouge"},
        {prop.GetItemVert(), scale, "Vert"},
        {prop.GetItemBleu(), scale, "Blue"},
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
