#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "actions/StartJoiningAction.h"
#include "base/ListViewData.h"
#include "join/JoinEngine.h"
#include "platform/gui/CommonDialog.h"
#include "platform/gui/ListView.h"
#include "platform/gui/PushButton.h"
#include "tables/RowStore.h"
#include "wizard/ControlBuilder.h"
#include "wizard/WizardPage.h"

namespace korvelin {

// The join-options page: for each file its tables, the chosen table and its
// common column; the join option; "Start Joining" and "< Back". The page owns
// the row store that the reader fills and the listing reads, and the two
// lists that the list views show and the join reads.
class Form2 : public WizardPage, private StartJoiningAction::Host {
    Q_OBJECT
public:
    explicit Form2(Wizard& wizard);
    // The list views show the page's list data, so they go first.
    ~Form2() override;

    // Runs once, when the page is first used.
    void Form_Load();

    RowStore& rowStore() { return store_; }
    ListViewData& listData(int side) { return side == 1 ? listData1_ : listData2_; }

    // Selects entry `index` of a side's table list, which lists that table as
    // a user's choice would.
    void selectTable(int side, int index);

    // Empties a side's list view and common-column list.
    void clearListing(int side);

    // A side's table list, as "Next >" fills it: emptied (with the listing,
    // so that a side left without tables shows no table of an earlier read),
    // one entry added, and the number of entries.
    void clearTables(int side);
    void addTable(int side, int table, const QString& entry);
    int tableCount(int side) const;
    // Test seam: a side's table list (Combo1 or Combo2) itself.
    QComboBox* tableListForTest(int side) { return tableList(side); }

    void Combo1_Click();
    void Combo2_Click();
    // A side's "First row holds column names" ticked or unticked.
    void HeaderCheck_Click(int side);
    void PushButton6_Click();
    void PushButton8_Click();

    // The outcome of the last "Start Joining".
    StartJoiningAction::Outcome lastJoinOutcome() const { return lastOutcome_; }

    // The rows of the join last handed to the preview page, joined again
    // from the listed tables, for a save in a format other than its HTML.
    // The lists stay as they were joined while the preview page shows: they
    // change only on this page, and leaving it for the preview takes a new
    // join.
    Status writeJoinedRows(RowSink& sink) const;

    // Controls, named as the page has always named them.
    QGroupBox* Frame2;  // "File #1"
    QLabel* Label3;
    QLabel* Label1;
    QComboBox* Combo3;
    QComboBox* Combo6;  // file #1's second and third key columns, for the match
    QComboBox* Combo7;
    QCheckBox* Check1;  // "First row holds column names", file #1
    ListView* ListView1;
    QGroupBox* Frame1;  // "File #2"
    QLabel* Label2;
    QLabel* Label4;
    QComboBox* Combo4;
    QComboBox* Combo8;  // file #2's second and third key columns
    QComboBox* Combo9;
    QCheckBox* Check2;  // "First row holds column names", file #2
    ListView* ListView2;
    QGroupBox* Frame3;  // "Join Option"
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;        // "Match Rows By Common Column Values"
    QComboBox* Combo5;            // which rows the match keeps
    QCheckBox* Check3 = nullptr;  // "Match columns by name", for appending
    QCheckBox* Check4;            // "Ignore case", for the match
    QCheckBox* Check5;            // "Compatible forms match", for the match
    PushButton* PushButton8;      // "< Back"
    PushButton* PushButton6;      // "Start Joining"
    CommonDialog CommonDialog1;

private:
    void buildControls();
    void buildFileFrame(const ControlBuilder& page, int side);
    void buildJoinOptions(const ControlBuilder& page);
    void anchorControls();
    void designShortPage();
    void greyCommonColumns();
    QComboBox* tableList(int side) const { return side == 1 ? Combo1 : Combo2; }
    // A side's key column lists: the common column (rank 0), then the
    // second and third key columns of the match.
    QComboBox* keyList(int side, int rank) const {
        QComboBox* const lists[2][3] = {{Combo3, Combo6, Combo7}, {Combo4, Combo8, Combo9}};
        return lists[side - 1][rank];
    }
    QCheckBox* headerCheck(int side) const { return side == 1 ? Check1 : Check2; }
    void fillCommonList(int side, const std::vector<std::string>& captions);
    void listTable(int side);

    // The join's view of the pages around it.
    void showMessage(const std::string& text, int style, const std::string& title) override;
    void showErrorReport(const std::string& description, const std::string& locationTag,
                         int step) override;
    void receiveResult(std::string document) override;
    void setSummary(const std::string& line) override;
    void makeResultCurrent() override;
    void showPreviewPage() override;
    void hideOptionsPage() override;

    RowStore store_;
    ListViewData listData1_;
    ListViewData listData2_;
    // The table lists; "Next >" fills them through the methods above.
    QComboBox* Combo1;
    QComboBox* Combo2;
    StartJoiningAction::Outcome lastOutcome_ = StartJoiningAction::Outcome::NotHandedOver;
    JoinChoices joined_;               // the choices of the join last handed over
    int foundHeaderRows_[2] = {0, 0};  // what the reader found in each listed table
};

}  // namespace korvelin
