// The dialogs from the keyboard, with real keys: Enter ends them as OK does,
// the properties dialog opens ready for typing a name, and its name field
// takes no more than a drawing file holds.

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
#include "dialogtest.h"
#include "dialogs/dialogids.h"
#include "drawingfile/drawingfile.h"
#include "guitest.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"
#include "scenesetup.h"

using namespace dialogtest;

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
        // Both keys have been handled by now.
        EXPECT_TRUE(WaitFor([&] { return field.GetValue().length() >= longest; }))
            << "the first key never reached the field";
        EXPECT_EQ(field.GetValue().length(), longest) << "the second key is refused";
        TypeIntoDialog(dialog, {WXK_RETURN});
    });
    frame->ShowTriProp(0);
    EXPECT_TRUE(driver.AllDone());
    EXPECT_EQ(triangle.GetNom().length(), longest);
    EXPECT_TRUE(triangle.GetNom().EndsWith("a"));
}
