// The five dialogs: their structure read from the live windows, the commands
// that open them, and the three ways out (OK, close box, Escape).

#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "dialoghooks.h"
#include "dialogs/dialogids.h"
#include "drawingfile/drawingfile.h"
#include "guitest.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"
#include "scenesetup.h"
#include "wxprinters.h"

namespace
{
const wxColour kBackground(50, 50, 200);
const wxColour kBlack(0, 0, 0);

std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

// One line per control: class, identifier, then what the user sees of it.
std::string DescribeControl(wxWindow& window)
{
    std::string text = Utf8(window.GetClassInfo()->GetClassName()) + "#" +
                       std::to_string(window.GetId());
    if (auto* label = dynamic_cast<wxStaticText*>(&window))
    {
        text += " '" + Utf8(label->GetLabel()) + "'";
        if (label->HasFlag(wxALIGN_CENTRE_HORIZONTAL))
            text += " centred";
    }
    else if (auto* button = dynamic_cast<wxButton*>(&window))
    {
        text += " '" + Utf8(button->GetLabel()) + "'";
    }
    else if (auto* slider = dynamic_cast<wxSlider*>(&window))
    {
        text += " " + std::to_string(slider->GetMin()) + ".." + std::to_string(slider->GetMax()) +
                " w" + std::to_string(slider->GetSize().x);
        if (slider->HasFlag(wxSL_VERTICAL))
            text += " vertical";
        if (slider->HasFlag(wxSL_AUTOTICKS))
            text += " ticks";
        if (slider->HasFlag(wxSL_MIN_MAX_LABELS))
            text += " minmax";
        if (slider->HasFlag(wxSL_VALUE_LABEL))
            text += " value";
    }
    else if (auto* spin = dynamic_cast<wxSpinCtrl*>(&window))
    {
        text += " " + std::to_string(spin->GetMin()) + ".." + std::to_string(spin->GetMax());
        if (spin->HasFlag(wxSP_ARROW_KEYS))
            text += " arrows";
    }
    else if (auto* list = dynamic_cast<wxListBox*>(&window))
    {
        text += " " + std::to_string(list->GetSize().x) + "x" + std::to_string(list->GetSize().y);
        // wxLB_NEEDED_SB is no bit: the absence of the other two.
        if (list->HasFlag(wxLB_SINGLE))
            text += " single";
        if (list->HasFlag(wxLB_ALWAYS_SB) || list->HasFlag(wxLB_NO_SB))
            text += " fixed-sb";
        if (list->HasFlag(wxLB_SORT))
            text += " sorted";
    }
    else if (auto* field = dynamic_cast<wxTextCtrl*>(&window))
    {
        text += " w" + std::to_string(field->GetSize().x);
        if (field->IsMultiLine())
            text += " multiline";
    }
    return text;
}

std::string DescribeFlags(int flags)
{
    std::string text;
    const auto add = [&](int bits, const char* name) {
        if ((flags & bits) == bits)
        {
            text += text.empty() ? "" : "|";
            text += name;
            flags &= ~bits;
        }
    };
    add(wxALL, "ALL");
    add(wxLEFT, "LEFT");
    add(wxRIGHT, "RIGHT");
    add(wxTOP, "TOP");
    add(wxBOTTOM, "BOTTOM");
    add(wxALIGN_CENTRE, "CENTRE");
    add(wxALIGN_CENTRE_HORIZONTAL, "CENTRE_H");
    add(wxALIGN_CENTRE_VERTICAL, "CENTRE_V");
    add(wxALIGN_RIGHT, "RIGHT_ALIGN");
    add(wxALIGN_BOTTOM, "BOTTOM_ALIGN");
    add(wxEXPAND, "EXPAND");
    return text.empty() ? "0" : text;
}

// The sizer tree in one line: V(...) or H(...) around its items, each with
// its flags and border, windows named by class and label or identifier.
std::string DescribeSizer(wxSizer& sizer)
{
    auto* box = dynamic_cast<wxBoxSizer*>(&sizer);
    std::string text = box && box->GetOrientation() == wxHORIZONTAL ? "H(" : "V(";
    bool first = true;
    for (wxSizerItem* item : sizer.GetChildren())
    {
        text += first ? "" : ", ";
        first = false;
        if (item->IsSizer())
            text += DescribeSizer(*item->GetSizer());
        else if (wxWindow* window = item->GetWindow())
        {
            const wxString label = window->GetLabel();
            text += Utf8(window->GetClassInfo()->GetClassName()).substr(2);
            text += label.empty() || dynamic_cast<wxTextCtrl*>(window)
                        ? "#" + std::to_string(window->GetId())
                        : "'" + Utf8(label) + "'";
        }
        text += ":" + DescribeFlags(item->GetFlag()) + "/" + std::to_string(item->GetBorder());
        if (item->GetProportion() != 0)
            text += " p" + std::to_string(item->GetProportion());
    }
    return text + ")";
}

struct StructureCase
{
    const char* title;
    std::vector<std::string> controls; // in creation order
    const char* sizers;
};

// The properties dialog's spin control and the sliders' heights are left to
// the toolkit; widths and ranges are the program's.
const StructureCase kStructures[] = {
    {"Version",
     {"wxStaticText#10000 'Version 1.0' centred", "wxButton#5100 'OK'"},
     "V(StaticText'Version 1.0':ALL|CENTRE/5, Button'OK':ALL|CENTRE/5)"},
    {"Epaisseur",
     {"wxStaticText#10000 'Choisir l'épaisseur du trait' centred",
      "wxSlider#10001 1..10 w100 ticks minmax value", "wxButton#5100 'OK'"},
     "V(StaticText'Choisir l'épaisseur du trait':ALL/5, Slider#10001:ALL|CENTRE/2, "
     "Button'OK':ALL|CENTRE/5)"},
    {"Couleur",
     {"wxStaticText#10000 'Choisir les composantes de la couleur' centred",
      "wxStaticText#10000 'Rouge : ' centred", "wxStaticText#10000 'Vert : ' centred",
      "wxStaticText#10000 'Blue : ' centred", "wxSlider#10008 0..255 w100",
      "wxSlider#10009 0..255 w100", "wxSlider#10010 0..255 w100", "wxButton#5100 'OK'"},
     "V(StaticText'Choisir les composantes de la couleur':ALL/5, "
     "V(H(StaticText'Rouge : ':LEFT|RIGHT/5, Slider#10008:LEFT|RIGHT/5):ALL/5, "
     "H(StaticText'Vert : ':LEFT|RIGHT/5, Slider#10009:LEFT|RIGHT/16):ALL/5, "
     "H(StaticText'Blue : ':LEFT|RIGHT/5, Slider#10010:LEFT|RIGHT/16):ALL/5):ALL/5, "
     "Button'OK':ALL|CENTRE/5)"},
    {"Gestion des triangles",
     {"wxStaticText#10000 'Liste des triangles' centred", "wxListBox#10003 100x150 single",
      "wxButton#10004 'Propriétés'", "wxButton#10011 'Reculer'", "wxButton#10012 'Avancer'",
      "wxButton#10005 'Supprimer'", "wxButton#5100 'OK'"},
     "H(V(StaticText'Liste des triangles':ALL/5, ListBox#10003:ALL/5):ALL/5, "
     "V(Button'Propriétés':ALL/5, Button'Reculer':ALL/5, Button'Avancer':ALL/5, "
     "Button'Supprimer':ALL/5, Button'OK':ALL/5):ALL|BOTTOM_ALIGN/5)"},
    {"Propriétés du triangle",
     {"wxButton#5100 'OK'", "wxStaticText#10000 'Rouge : ' centred",
      "wxStaticText#10000 'Vert : ' centred", "wxStaticText#10000 'Blue : ' centred",
      "wxSlider#10008 0..255 w100", "wxSlider#10009 0..255 w100", "wxSlider#10010 0..255 w100",
      "wxStaticText#10000 'Identifiant des triangles' centred", "wxTextCtrl#10006 w100",
      "wxStaticText#10000 'Epaisseur du trait' centred", "wxSpinCtrl#10007 1..10 arrows"},
     "V(H(V(StaticText'Identifiant des triangles':ALL/5, TextCtrl#10006:ALL/5, "
     "StaticText'Epaisseur du trait':ALL/5, SpinCtrl#10007:ALL/5):ALL/5, "
     "V(H(StaticText'Rouge : ':LEFT|RIGHT/5, Slider#10008:LEFT|RIGHT/5):ALL/5, "
     "H(StaticText'Vert : ':LEFT|RIGHT/5, Slider#10009:LEFT|RIGHT/16):ALL/5, "
     "H(StaticText'Blue : ':LEFT|RIGHT/5, Slider#10010:LEFT|RIGHT/16):ALL/5):ALL|BOTTOM_ALIGN/5)"
     ":ALL|CENTRE/5, Button'OK':ALL|CENTRE/5)"},
};

wxDialog* DialogOf(CMainFrame& frame, const std::string& title)
{
    for (wxDialog* dialog : std::initializer_list<wxDialog*>{
             frame.GetDlgVersion(), frame.GetDlgEpaisseur(), frame.GetDlgCouleur(),
             frame.GetDlgTriangles(), frame.GetDlgTriProp()})
    {
        if (dialog && Utf8(dialog->GetTitle()) == title)
            return dialog;
    }
    return nullptr;
}

// The three ways the user leaves a dialog, each for real.
enum class Way
{
    Ok,
    CloseBox,
    Escape
};

const char* Name(Way way)
{
    switch (way)
    {
    case Way::Ok: return "OK";
    case Way::CloseBox: return "close box";
    case Way::Escape: return "Escape";
    }
    return "?";
}

void Leave(wxDialog& dialog, Way way)
{
    switch (way)
    {
    case Way::Ok:
        ClickForReal(*dialog.FindWindow(wxID_OK));
        break;
    case Way::CloseBox:
        SendCloseBox(dialog);
        break;
    case Way::Escape:
        TypeEscape(dialog);
        break;
    }
}

const Way kWays[] = {Way::Ok, Way::CloseBox, Way::Escape};

int CancelOr(Way way, int okCode)
{
    return way == Way::Ok ? okCode : wxID_CANCEL;
}
} // namespace

class DialogsTest : public MainFrameTest
{
protected:
    // A triangle drawn with the mouse, as the user makes one.
    Triangle& DrawTriangle(std::initializer_list<wxPoint> corners)
    {
        StartDrawing(*frame);
        ReleaseAt(*frame, corners);
        return *frame->GetTriangle(frame->GetNumTri() - 1);
    }

    // One corner entered in drawing mode, with the pointer dragging a segment.
    void StartConstruction()
    {
        StartDrawing(*frame);
        ReleaseAt(*frame, {{-100, 0}});
        const wxPoint pointer = SceneToPixel(*frame, 100, 0);
        SendCanvasMouse(*frame, wxEVT_MOTION, pointer.x, pointer.y);
        ASSERT_TRUE(ColourNear(SceneColour(*frame, 0, 0), kBlack)) << "construction segment shown";
    }
};

TEST_F(DialogsTest, EachDialogHasItsControlsInCreationOrderAndFitsThem)
{
    // Created once each, in this order, before the file dialogs.
    std::vector<std::string> titles, expected;
    for (wxWindow* child : frame->GetChildren())
    {
        if (auto* dialog = dynamic_cast<wxDialog*>(child))
            titles.push_back(Utf8(dialog->GetTitle()));
    }
    for (const StructureCase& c : kStructures)
        expected.push_back(c.title);
    ASSERT_GE(titles.size(), expected.size());
    titles.resize(expected.size());
    EXPECT_EQ(titles, expected);

    for (const StructureCase& c : kStructures)
    {
        SCOPED_TRACE(c.title);
        wxDialog* dialog = DialogOf(*frame, c.title);
        ASSERT_NE(dialog, nullptr) << "no dialog with that title";
        EXPECT_EQ(dialog->GetParent(), frame);
        EXPECT_FALSE(dialog->IsShown()) << "hidden between showings";
        EXPECT_TRUE(dialog->HasFlag(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX));
        EXPECT_FALSE(dialog->HasFlag(wxRESIZE_BORDER));

        std::vector<std::string> controls;
        for (wxWindow* child : dialog->GetChildren())
            controls.push_back(DescribeControl(*child));
        EXPECT_EQ(controls, c.controls);

        ASSERT_NE(dialog->GetSizer(), nullptr);
        EXPECT_EQ(DescribeSizer(*dialog->GetSizer()), c.sizers);

        // Exactly the size its contents need, and no smaller.
        EXPECT_EQ(dialog->GetClientSize(), dialog->GetSizer()->GetMinSize());
        EXPECT_EQ(dialog->GetMinSize(), dialog->GetSize());
        const wxRect client(dialog->GetClientSize());
        for (wxWindow* child : dialog->GetChildren())
        {
            EXPECT_TRUE(client.Contains(child->GetRect()))
                << DescribeControl(*child) << " lies outside the dialog";
            for (wxWindow* other : dialog->GetChildren())
            {
                if (other != child)
                {
                    EXPECT_FALSE(child->GetRect().Intersects(other->GetRect()))
                        << DescribeControl(*child) << " overlaps " << DescribeControl(*other);
                }
            }
        }
    }
}

// Every command that opens a dialog or replaces the scene abandons a
// half-entered triangle first.
TEST_F(DialogsTest, OpeningAnyDialogStopsDrawingFirst)
{
    const struct
    {
        const char* what;
        std::function<void()> open;
        int countAfter;
    } cases[] = {
        {"thickness", [&] { wxTEST_DIALOG(SendCommand(*frame, ID_TRAIT), wxExpectModal<EpaisseurDialog>()); }, 1},
        {"colour", [&] { wxTEST_DIALOG(SendCommand(*frame, ID_COLOR), wxExpectModal<CouleurDialog>()); }, 1},
        {"background", [&] { wxTEST_DIALOG(SendCommand(*frame, ID_BGCOLOR), wxExpectModal<CouleurDialog>()); }, 1},
        {"management", [&] { wxTEST_DIALOG(SendCommand(*frame, ID_MANAGE), wxExpectModal<TrianglesDialog>()); }, 1},
        {"version", [&] { wxTEST_DIALOG(SendCommand(*frame, ID_VERSION), wxExpectModal<VersionDialog>()); }, 1},
        {"properties", [&] { wxTEST_DIALOG(frame->ShowTriProp(0), wxExpectModal<TriPropDialog>()); }, 1},
        {"new", [&] { SendCommand(*frame, ID_NEW); }, 0},
        {"open", [&] { wxTEST_DIALOG(SendCommand(*frame, ID_OPEN), wxExpectModal<wxFileDialog>("", wxID_CANCEL)); }, 1},
        {"save", [&] { wxTEST_DIALOG(SendCommand(*frame, ID_SAVE), wxExpectModal<wxFileDialog>("", wxID_CANCEL)); }, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (frame->GetNumTri() == 0)
        {
            AppendTriangle(*frame, {100, 100}, {150, 100}, {100, 150}, wxColour(0, 255, 0), "vert");
            frame->MiseAJour();
        }
        StartConstruction();
        c.open();
        EXPECT_EQ(frame->GetCurPoint(), 0);
        EXPECT_FALSE(frame->IsDrawing());
        EXPECT_FALSE(frame->GetMyToolbar()->GetToolState(ID_DRAW));
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), frame->GetBgColor()))
            << "the construction segment is gone from the canvas";
        EXPECT_EQ(frame->GetNumTri(), c.countAfter);
    }
}

// --- Thickness -----------------------------------------------------------

TEST_F(DialogsTest, ThicknessDialogStartsFromTheCurrentThicknessAndOkAppliesToLaterTriangles)
{
    Triangle& before = DrawTriangle({{-150, -50}, {-50, -50}, {-100, 50}});
    ASSERT_EQ(before.GetThickness(), 2);

    DialogShown shown;
    wxTEST_DIALOG(SendCommand(*frame, ID_TRAIT), wxExpectModal<EpaisseurDialog>(10, &shown));
    EXPECT_EQ(shown.thickness, 2);
    EXPECT_EQ(frame->GetCurTrait(), 10);
    EXPECT_EQ(before.GetThickness(), 2) << "existing triangles keep theirs";

    Triangle& after = DrawTriangle({{50, -50}, {150, -50}, {100, 50}});
    EXPECT_EQ(after.GetThickness(), 10);

    // OK untouched keeps it; the next showing starts from it.
    wxTEST_DIALOG(SendCommand(*frame, ID_TRAIT), wxExpectModal<EpaisseurDialog>(-1, &shown));
    EXPECT_EQ(shown.thickness, 10);
    EXPECT_EQ(frame->GetCurTrait(), 10);
}

TEST_F(DialogsTest, ThicknessDialogAppliesTheSliderOnlyThroughOk)
{
    for (Way way : kWays)
    {
        SCOPED_TRACE(Name(way));
        frame->SetCurTrait(3);
        ModalDriver driver;
        driver.Then<EpaisseurDialog>([way](EpaisseurDialog& dialog) {
            dialog.GetItemSlider()->SetValue(7);
            Leave(dialog, way);
        });
        SendCommand(*frame, ID_TRAIT);
        EXPECT_TRUE(driver.AllDone());
        EXPECT_EQ(driver.Codes(), std::vector<int>{CancelOr(way, 7)})
            << "OK ends the dialog with the slider's position";
        EXPECT_EQ(frame->GetCurTrait(), way == Way::Ok ? 7 : 3);
    }
}

// --- Colours -------------------------------------------------------------

TEST_F(DialogsTest, ColourDialogsStartFromTheirOwnColour)
{
    DialogShown current, background;
    wxTEST_DIALOG(SendCommand(*frame, ID_COLOR), wxExpectModal<CouleurDialog>(wxNullColour, &current));
    wxTEST_DIALOG(SendCommand(*frame, ID_BGCOLOR), wxExpectModal<CouleurDialog>(wxNullColour, &background));
    EXPECT_EQ(current.colour, wxColour(0, 0, 0));
    EXPECT_EQ(background.colour, wxColour(50, 50, 200));

    // Red, green and blue each go to their own slider and come back from it.
    frame->SetCurColor(10, 20, 30);
    wxTEST_DIALOG(SendCommand(*frame, ID_COLOR), wxExpectModal<CouleurDialog>(wxNullColour, &current));
    EXPECT_EQ(current.colour, wxColour(10, 20, 30));
    EXPECT_EQ(frame->GetCurColor(), wxColour(10, 20, 30)) << "OK untouched keeps the colour";
    wxTEST_DIALOG(SendCommand(*frame, ID_BGCOLOR), wxExpectModal<CouleurDialog>(wxNullColour, &background));
    EXPECT_EQ(background.colour, wxColour(50, 50, 200)) << "not the other use's colour";
    EXPECT_EQ(frame->GetBgColor(), wxColour(50, 50, 200));
}

TEST_F(DialogsTest, CurrentColourGoesToTrianglesDrawnLater)
{
    Triangle& before = DrawTriangle({{-150, -50}, {-50, -50}, {-100, 50}});
    wxTEST_DIALOG(SendCommand(*frame, ID_COLOR), wxExpectModal<CouleurDialog>(wxColour(255, 0, 128)));
    EXPECT_EQ(frame->GetCurColor(), wxColour(255, 0, 128));
    EXPECT_EQ(before.GetColor(), wxColour(0, 0, 0));
    EXPECT_TRUE(ColourNear(SceneColour(*frame, -100, -20), kBlack));

    Triangle& after = DrawTriangle({{50, -50}, {150, -50}, {100, 50}});
    EXPECT_EQ(after.GetColor(), wxColour(255, 0, 128));
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 100, -20), wxColour(255, 0, 128)));
}

TEST_F(DialogsTest, BackgroundOkRepaintsAtOnceWithExactComponents)
{
    for (const wxColour& colour : {wxColour(255, 0, 255), wxColour(0, 255, 0), wxColour(1, 2, 3)})
    {
        wxTEST_DIALOG(SendCommand(*frame, ID_BGCOLOR), wxExpectModal<CouleurDialog>(colour));
        EXPECT_EQ(frame->GetBgColor(), colour);
        EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 5, 5), colour, 0));
    }
}

TEST_F(DialogsTest, ColourDialogsChangeNothingUnlessEndedWithOk)
{
    const wxColour edited(10, 20, 30);
    for (Way way : kWays)
    {
        SCOPED_TRACE(Name(way));
        frame->SetCurColor(200, 100, 0);
        frame->SetBgColor(50, 50, 200);
        frame->Actualiser();

        ModalDriver driver;
        const auto edit = [way, edited](CouleurDialog& dialog) {
            dialog.GetItemRouge()->SetValue(edited.Red());
            dialog.GetItemVert()->SetValue(edited.Green());
            dialog.GetItemBleu()->SetValue(edited.Blue());
            Leave(dialog, way);
        };
        driver.Then<CouleurDialog>(edit).Then<CouleurDialog>(edit);
        SendCommand(*frame, ID_COLOR);
        SendCommand(*frame, ID_BGCOLOR);
        EXPECT_TRUE(driver.AllDone());
        EXPECT_EQ(driver.Codes(), std::vector<int>(2, CancelOr(way, wxID_OK)));

        EXPECT_EQ(frame->GetCurColor(), way == Way::Ok ? edited : wxColour(200, 100, 0));
        const wxColour background = way == Way::Ok ? edited : kBackground;
        EXPECT_EQ(frame->GetBgColor(), background);
        EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 5, 5), background));
    }
}

// --- Triangle properties -------------------------------------------------

TEST_F(DialogsTest, PropertiesShowTheTriangleAndOkWritesTheEditsBack)
{
    Triangle& triangle = DrawTriangle({{-100, -80}, {100, -80}, {0, 100}});
    const wxString defaultName = triangle.GetNom();
    ASSERT_TRUE(defaultName.StartsWith("Triangle_"));

    DialogShown shown;
    wxTEST_DIALOG(frame->ShowTriProp(0), wxExpectModal<TriPropDialog>(TriPropEdit(), &shown));
    EXPECT_EQ(shown.thickness, 2);
    EXPECT_EQ(shown.colour, wxColour(0, 0, 0));
    EXPECT_EQ(shown.name, defaultName);
    EXPECT_EQ(triangle.GetNom(), defaultName) << "OK untouched changes nothing";
    EXPECT_EQ(triangle.GetThickness(), 2);
    EXPECT_EQ(triangle.GetColor(), wxColour(0, 0, 0));

    wxTEST_DIALOG(frame->ShowTriProp(0),
                  wxExpectModal<TriPropDialog>(TriPropEdit{"mon  beau triangle", 9, wxColour(0, 200, 100)}));
    EXPECT_EQ(triangle.GetNom(), "mon__beau_triangle");
    EXPECT_EQ(triangle.GetThickness(), 9);
    EXPECT_EQ(triangle.GetColor(), wxColour(0, 200, 100));
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), wxColour(0, 200, 100))) << "repainted at once";
    // 3 pixels inside the bottom edge lie under a 9-pixel outline, 10 do not.
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -77), kBlack)) << "thicker outline";
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -70), wxColour(0, 200, 100)));

    wxTEST_DIALOG(frame->ShowTriProp(0), wxExpectModal<TriPropDialog>(TriPropEdit(), &shown));
    EXPECT_EQ(shown.name, "mon__beau_triangle") << "the next opening shows the underscores";
    EXPECT_EQ(shown.thickness, 9);
    EXPECT_EQ(shown.colour, wxColour(0, 200, 100));
}

// An empty name would be written as an empty line and shift the file: the
// name stays, the rest of the edit applies.
TEST_F(DialogsTest, PropertiesKeepThePreviousNameWhenTheFieldIsEmpty)
{
    Triangle& triangle = AppendTriangle(*frame, {-100, -80}, {100, -80}, {0, 100},
                                        wxColour(0, 0, 255), "bleu");
    wxTEST_DIALOG(frame->ShowTriProp(0),
                  wxExpectModal<TriPropDialog>(TriPropEdit{"", 5, wxColour(255, 255, 0)}));
    EXPECT_EQ(triangle.GetNom(), "bleu");
    EXPECT_EQ(triangle.GetThickness(), 5);
    EXPECT_EQ(triangle.GetColor(), wxColour(255, 255, 0));
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), wxColour(255, 255, 0)));
}

TEST_F(DialogsTest, PropertiesChangeNothingUnlessEndedWithOk)
{
    for (Way way : kWays)
    {
        SCOPED_TRACE(Name(way));
        frame->SetNumTri(0);
        Triangle& triangle = AppendTriangle(*frame, {-100, -80}, {100, -80}, {0, 100},
                                            wxColour(0, 0, 255), "bleu", 1);
        frame->Actualiser();

        ModalDriver driver;
        driver.Then<TriPropDialog>([way](TriPropDialog& dialog) {
            dialog.GetItemNom()->SetValue("autre");
            dialog.GetItemSpin()->SetValue(8);
            dialog.GetItemRouge()->SetValue(255);
            dialog.GetItemVert()->SetValue(0);
            dialog.GetItemBleu()->SetValue(0);
            Leave(dialog, way);
        });
        frame->ShowTriProp(0);
        EXPECT_TRUE(driver.AllDone());
        EXPECT_EQ(driver.Codes(), std::vector<int>{CancelOr(way, wxID_OK)});

        const bool ok = way == Way::Ok;
        EXPECT_EQ(triangle.GetNom(), ok ? "autre" : "bleu");
        EXPECT_EQ(triangle.GetThickness(), ok ? 8 : 1);
        const wxColour fill = ok ? wxColour(255, 0, 0) : wxColour(0, 0, 255);
        EXPECT_EQ(triangle.GetColor(), fill);
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), fill));
    }
}

// --- Keyboard ------------------------------------------------------------

// Enter ends the thickness, colour and properties dialogs exactly as a click
// on OK does, whichever of their controls has the focus.
TEST_F(DialogsTest, EnterEndsTheDialogsAsOkWhateverControlHasTheFocus)
{
    using Control = std::function<wxWindow*(wxDialog&)>;
    const auto ok = [](wxDialog& d) { return d.FindWindow(wxID_OK); };
    const auto thickness = [](wxDialog& d) { return d.FindWindow(ID_SLIDER_TRAIT); };
    const auto red = [](wxDialog& d) { return d.FindWindow(ID_SLIDER_ROUGE); };
    const auto blue = [](wxDialog& d) { return d.FindWindow(ID_SLIDER_BLEU); };
    const auto name = [](wxDialog& d) { return d.FindWindow(ID_TEXT_NOM); };
    const auto spin = [](wxDialog& d) { return d.FindWindow(ID_SPIN_TRAIT); };

    for (const auto& [what, control] : {std::pair<const char*, Control>{"slider", thickness}, {"OK", ok}})
    {
        SCOPED_TRACE(std::string("thickness, focus on ") + what);
        frame->SetCurTrait(3);
        ModalDriver driver;
        driver.Then<EpaisseurDialog>([&](EpaisseurDialog& dialog) {
            dialog.GetItemSlider()->SetValue(7);
            TypeKeyIn(*control(dialog), WXK_RETURN);
        });
        SendCommand(*frame, ID_TRAIT);
        EXPECT_TRUE(driver.AllDone());
        EXPECT_EQ(driver.Codes(), std::vector<int>{7}) << "the slider's position, as OK gives";
        EXPECT_EQ(frame->GetCurTrait(), 7);
    }

    const wxColour edited(10, 20, 30);
    for (const auto& [what, control] :
         {std::pair<const char*, Control>{"red slider", red}, {"blue slider", blue}, {"OK", ok}})
    {
        SCOPED_TRACE(std::string("colour, focus on ") + what);
        frame->SetBgColor(50, 50, 200);
        ModalDriver driver;
        driver.Then<CouleurDialog>([&](CouleurDialog& dialog) {
            dialog.GetItemRouge()->SetValue(edited.Red());
            dialog.GetItemVert()->SetValue(edited.Green());
            dialog.GetItemBleu()->SetValue(edited.Blue());
            TypeKeyIn(*control(dialog), WXK_RETURN);
        });
        SendCommand(*frame, ID_BGCOLOR);
        EXPECT_TRUE(driver.AllDone());
        EXPECT_EQ(driver.Codes(), std::vector<int>{wxID_OK});
        EXPECT_EQ(frame->GetBgColor(), edited);
    }

    for (const auto& [what, control] :
         {std::pair<const char*, Control>{"name field", name}, {"spin control", spin}, {"red slider", red}, {"OK", ok}})
    {
        SCOPED_TRACE(std::string("properties, focus on ") + what);
        frame->SetNumTri(0);
        Triangle& triangle = AppendTriangle(*frame, {-100, -80}, {100, -80}, {0, 100},
                                            wxColour(0, 0, 255), "bleu", 1);
        ModalDriver driver;
        driver.Then<TriPropDialog>([&](TriPropDialog& dialog) {
            dialog.GetItemNom()->SetValue("autre");
            dialog.GetItemSpin()->SetValue(8);
            dialog.GetItemRouge()->SetValue(255);
            TypeKeyIn(*control(dialog), WXK_RETURN);
        });
        frame->ShowTriProp(0);
        EXPECT_TRUE(driver.AllDone());
        EXPECT_EQ(driver.Codes(), std::vector<int>{wxID_OK});
        EXPECT_EQ(triangle.GetNom(), "autre");
        EXPECT_EQ(triangle.GetThickness(), 8);
        EXPECT_EQ(triangle.GetColor(), wxColour(255, 0, 255));
    }
}

// The properties dialog opens with the focus in the name field and the whole
// name selected, so that typing replaces it; the keyboard order stays the
// creation order, OK first.
TEST_F(DialogsTest, PropertiesOpenWithTheNameSelectedForTyping)
{
    Triangle& triangle = AppendTriangle(*frame, {-100, -80}, {100, -80}, {0, 100},
                                        wxColour(0, 0, 255), "ancien_nom");
    // The second showing starts over in the name field, although the first
    // one ended with the focus further on.
    const std::vector<int> keys[] = {{'t', 'o', 'i', 't', WXK_TAB, WXK_RETURN}, {WXK_RETURN}};
    for (const std::vector<int>& typed : keys)
    {
        const wxString shownName = triangle.GetNom();
        SCOPED_TRACE(shownName.utf8_string());
        ModalDriver driver;
        driver.Then<TriPropDialog>([&](TriPropDialog& dialog) {
            TypeIntoDialog(dialog, {});
            EXPECT_EQ(wxWindow::FindFocus(), dialog.GetItemNom());
            long from = -1, to = -1;
            dialog.GetItemNom()->GetSelection(&from, &to);
            EXPECT_EQ(from, 0);
            EXPECT_EQ(to, static_cast<long>(shownName.length())) << "the whole name is selected";
            EXPECT_EQ(dialog.GetChildren().GetFirst()->GetData(), dialog.FindWindow(wxID_OK))
                << "the keyboard order is unchanged";
            TypeIntoDialog(dialog, typed);
        });
        frame->ShowTriProp(0);
        EXPECT_TRUE(driver.AllDone());
        EXPECT_EQ(driver.Codes(), std::vector<int>{wxID_OK});
        EXPECT_EQ(triangle.GetNom(), "toit") << "typing replaced the name";
    }
}

// The name field takes no more characters than a drawing file may hold.
TEST_F(DialogsTest, PropertiesNameFieldTakesNoMoreThanTheLongestName)
{
    Triangle& triangle = AppendTriangle(*frame, {-100, -80}, {100, -80}, {0, 100},
                                        wxColour(0, 0, 255), "bleu");
    const std::size_t longest = drawingfile::kMaxNameLength;
    ModalDriver driver;
    driver.Then<TriPropDialog>([&](TriPropDialog& dialog) {
        wxTextCtrl& field = *dialog.GetItemNom();
        // Characters of two bytes: the limit counts characters.
        wxString text;
        for (std::size_t i = 0; i < longest - 1; ++i)
            text += wxString::FromUTF8("\xC3\xA9");
        TypeIntoDialog(dialog, {});
        field.SetFocus();
        field.ChangeValue(text);
        field.SetInsertionPointEnd();
        TypeIntoDialog(dialog, {'a', 'b'});
        EXPECT_TRUE(WaitFor([&] { return field.GetValue().length() >= longest; }));
        Flush(100);
        EXPECT_EQ(field.GetValue().length(), longest) << "the second key is refused";
        TypeIntoDialog(dialog, {WXK_RETURN});
    });
    frame->ShowTriProp(0);
    EXPECT_TRUE(driver.AllDone());
    EXPECT_EQ(triangle.GetNom().length(), longest);
    EXPECT_TRUE(triangle.GetNom().EndsWith("a"));
}

// --- Management and version ----------------------------------------------

// Closing the management dialog, however it is done, keeps every change
// made while it was open.
TEST_F(DialogsTest, ManagementKeepsItsChangesHoweverItEnds)
{
    for (Way way : kWays)
    {
        SCOPED_TRACE(Name(way));
        frame->SetNumTri(0);
        AppendTriangle(*frame, {-100, -80}, {100, -80}, {0, 100}, wxColour(255, 0, 0), "rouge");
        AppendTriangle(*frame, {-100, -80}, {100, -80}, {0, 100}, wxColour(0, 255, 0), "vert");
        frame->MiseAJour();

        ModalDriver driver;
        driver.Then<TrianglesDialog>([way](TrianglesDialog& dialog) {
            PressButton(*static_cast<wxButton*>(dialog.FindWindow(ID_BTN_TRI_SUPPR)));
            Leave(dialog, way);
        });
        SendCommand(*frame, ID_MANAGE);
        EXPECT_TRUE(driver.AllDone());
        EXPECT_EQ(driver.Codes(), std::vector<int>{CancelOr(way, wxID_OK)});
        ASSERT_EQ(frame->GetNumTri(), 1);
        EXPECT_EQ(frame->GetTriangle(0)->GetNom(), "vert");
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), wxColour(0, 255, 0)));
    }
}

TEST_F(DialogsTest, VersionDialogLeavesTheDrawingAsItWas)
{
    AppendTriangle(*frame, {-100, -80}, {100, -80}, {0, 100}, wxColour(255, 0, 0), "rouge");
    frame->Actualiser();
    for (Way way : kWays)
    {
        SCOPED_TRACE(Name(way));
        ModalDriver driver;
        driver.Then<VersionDialog>([way](VersionDialog& dialog) { Leave(dialog, way); });
        SendCommand(*frame, ID_VERSION);
        EXPECT_TRUE(driver.AllDone());
        EXPECT_EQ(driver.Codes(), std::vector<int>{CancelOr(way, wxID_OK)});
        EXPECT_EQ(frame->GetNumTri(), 1);
        EXPECT_EQ(frame->GetCurTrait(), 2);
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), wxColour(255, 0, 0)));
        EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 5, 5), kBackground));
    }
}

// --- Commands used before the dialogs are built ----------------------------

// A window whose dialogs and menus were never built ahead, as just after
// start-up: each command builds them on its first use and still opens its
// own dialog, with the dialog's usual effect.
TEST(DialogsOnFirstUse, EveryCommandOpensItsDialogWhenNothingIsBuiltYet)
{
    const wxColour chosen(10, 200, 30);
    const struct
    {
        const char* what;
        std::function<void(CMainFrame&)> use;
        std::function<bool(const CMainFrame&)> applied;
    } cases[] = {
        {"thickness",
         [](CMainFrame& f) { wxTEST_DIALOG(SendCommand(f, ID_TRAIT), wxExpectModal<EpaisseurDialog>(7)); },
         [](const CMainFrame& f) { return f.GetCurTrait() == 7; }},
        {"colour",
         [&](CMainFrame& f) { wxTEST_DIALOG(SendCommand(f, ID_COLOR), wxExpectModal<CouleurDialog>(chosen)); },
         [&](const CMainFrame& f) { return f.GetCurColor() == chosen; }},
        {"background",
         [&](CMainFrame& f) { wxTEST_DIALOG(SendCommand(f, ID_BGCOLOR), wxExpectModal<CouleurDialog>(chosen)); },
         [&](const CMainFrame& f) { return f.GetBgColor() == chosen; }},
        {"properties",
         [](CMainFrame& f) {
             wxTEST_DIALOG(f.ShowTriProp(0), wxExpectModal<TriPropDialog>(TriPropEdit{"nouveau", 4, wxColour()}));
         },
         [](const CMainFrame& f) { return f.GetTriangle(0)->GetNom() == "nouveau"; }},
        {"management",
         [](CMainFrame& f) {
             wxTEST_DIALOG(SendCommand(f, ID_MANAGE), wxExpectModal<TrianglesDialog>([](TrianglesDialog& d) {
                               EXPECT_EQ(d.GetItemList()->GetCount(), 1u);
                           }));
         },
         [](const CMainFrame&) { return true; }},
        {"version", [](CMainFrame& f) { wxTEST_DIALOG(SendCommand(f, ID_VERSION), wxExpectModal<VersionDialog>()); },
         [](const CMainFrame&) { return true; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMainFrame* frame = StartMainFrame(DialogBuild::OnFirstUse);
        AppendTriangle(*frame, {-100, -50}, {100, -50}, {0, 80}, wxColour(255, 0, 0), "rouge");
        frame->MiseAJour();
        ASSERT_EQ(CountBuilt(*frame), 0);
        c.use(*frame);
        EXPECT_TRUE(c.applied(*frame));
        EXPECT_EQ(CountBuilt(*frame), 7);
        frame->Destroy();
        Flush(20);
    }
}
