#pragma once

#include "DataListSort.h"
#include "DataSelectionFlow.h"
#include "DataSentakuRows.h"
#include "TDataKensakuRec.h"
#include "TDataListRec.h"
#include "TIncrementalSearch.h"
#include "ui/ISyoriKidou.h"

#include <QDialog>
#include <QStringList>
#include <memory>
#include <string>

class QTableView;

namespace rendo {

namespace Ui {
class TDataSentakuBox;
}

class DataSentakuModel;
class TDataListGrid;
class TDataListKensakuBox;
class TDataListRefresher;
class TDataPlaceChoice;
class THintLine;
class TxAnimeProgressDialog;

// "データ選択": lists the data sets of the data list and hands back the folder of the chosen one
// (Shared().CurrentDataPath and RegisteredDataPath, modal result 1). Started by name through the
// process registry ("QmDataSenkaku") with parameter lines; this program asks for kind 3, pick an
// existing data set. Works on the connected system database of the data module.
//
// The window shows and asks; what a chosen row, a cancel, the details and the lock column come to
// is decided by DataSelectionFlow, TDataDetailsWriteBack and TDataLockToggle, and the dialog maps
// their outcomes to messages and to its result. The layout is TDataSentakuBox.ui.
class TDataSentakuBox : public QDialog, public ISyoriKidou
{
    Q_OBJECT
public:
    explicit TDataSentakuBox(QWidget* parent = nullptr);
    ~TDataSentakuBox() override;

    // ISyoriKidou. SetParams throws std::out_of_range for a "SyoriType" above 5.
    int Kidou(bool modal) override;
    void SetParams(const QStringList& lines) override;

    // The preparation Kidou runs before the dialog shows: stored conditions, load and fill.
    // False when the form could not be initialised.
    bool PrepareOpening();

    int ProcessKind() const { return m_processKind; }
    const QStringList& ParameterList() const { return m_parameterList; }
    const TDataKensakuRec& LaunchConditions() const { return m_launchConditions; }
    const TDataKensakuRec& SearchConditions() const { return m_searchConditions; }
    const TDataKensakuRec& ActiveConditions() const { return m_activeConditions; }
    int SortColumn() const { return m_sort.Column; }
    bool SortDescending() const { return m_sort.Descending; }
    const TDataSentakuRecArray& LoadedRows() const { return m_loaded->Rows(); }
    const TDataSentakuRecDispArray& DisplayIndex() const { return m_loaded->DisplayIndex(); }
    const std::string& PreviousDataPath() const { return m_previousDataPath; }
    const QString& IncrementalSearchText() const { return m_incremental->Text(); }
    bool Initialised() const { return m_initialised; }
    QTableView* grid() const;
    DataSentakuModel* model() const { return m_model; }

    // The actions of the buttons and keys.
    void SortByHeader(int column);
    void SelectCurrentRow();
    void CancelPressed();
    void RefreshPressed();
    void InfoPressed();
    // Client/server: locks or unlocks the row's data set for the operator (the lock column).
    void LockColumnClicked(int row);
    // Refreshes every grid row from its folder; stops when the progress dialog is cancelled.
    void DataListRefreshAll(TxAnimeProgressDialog* progress);
    // Refreshes one grid row (display row) from its folder and writes it to the list; a member
    // row through its parent. Returns the loaded index of the row refreshed, -1 for none.
    int DataListRefreshRow(int row);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void buildForm();
    void setUpGrid(bool clientServer);
    void connectPlaceChoice();
    // The data place whose list is shown: always the standard place 0 stand-alone.
    int dataPlace() const;
    void updateFunctionButtons();
    void load();
    void fill(int currentLoaded = -1);
    bool gridUsable() const;
    void showInitialisationFailure();
    // The decisions of the selection under the session of this process now.
    DataSelectionFlow flow() const;
    // Where the selection's result is written: Shared().CurrentDataPath and RegisteredDataPath.
    static void applyPaths(const TSelectionPaths& paths);
    // The launch of the data creation for a folder without data; true when it ended with data.
    bool createData(const DataSelectionFlow& flow, TRowChoice& choice, std::int32_t rec);
    void closingStore();

    bool m_initialised = false;
    bool m_closing = false;
    int m_processKind = 0;
    QStringList m_parameterList;
    TDataKensakuRec m_launchConditions;
    TDataKensakuRec m_searchConditions;
    TDataKensakuRec m_activeConditions;
    TGridSort m_sort;
    std::unique_ptr<DataSentakuRows> m_loaded;
    std::unique_ptr<TDataListRefresher> m_refresher;
    std::string m_previousDataPath;
    bool m_cancelPressed = false;
    bool m_searchApplied = false;
    int m_formStyle = 0;

    const std::unique_ptr<Ui::TDataSentakuBox> m_ui;
    DataSentakuModel* m_model = nullptr;
    TDataListKensakuBox* m_searchBox = nullptr;
    TDataListGrid* m_grid = nullptr;
    THintLine* m_hint = nullptr;
    TIncrementalSearch* m_incremental = nullptr;
    // Client/server only.
    TDataPlaceChoice* m_places = nullptr;
};

// Registers the dialog in the process registry under "QmDataSenkaku".
void RegisterDataSentakuBox();

} // namespace rendo
