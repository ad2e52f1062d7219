#pragma once
// The header window: the FITS header of the file last loaded, one row per card, as
// keyword, value and comment in a grid (a view of HeaderTableModel, which splits only the
// cards shown). It lives from start to end, hidden or shown.
#include <QString>
#include <QWidget>

#include <string>

#include "core/imgbuffer.h"

class QTableView;
class HeaderTableModel;

class TFitsinfoform : public QWidget {
    Q_OBJECT

public:
    // A stay-on-top top-level window, hidden; closing it only hides it.
    explicit TFitsinfoform(QWidget* parent = nullptr);

    // Rows of the grid as the listing counts them: the title row included.
    int RowCount() const;
    // The text of a cell; row 0 is the title row, an unwritten cell is empty.
    QString Cell(int column, int row) const;

    void FormCreate();
    // Empties every data row; the row count and the titles stay.
    void ClearRows();
    // Lists the cards: one row per card with a keyword, up to and including END; each row's
    // tooltip shows its whole card. cards are whole cards back to back, of any number; the
    // window keeps them (hand them over with std::move to spare a copy).
    void ShowHeader(std::string cards);
    void ShowHeader(const HeaderCardArea& header);

    // The selected cells as lines of tab-separated texts, blanks kept, one line per row
    // holding a selected cell; Ctrl+C puts it on the clipboard. Escape hides the window.
    QString SelectedText() const;
    void CopySelection() const;

    QTableView* StringGrid1;
    HeaderTableModel* Rows;

protected:
    // The design size is the outer size, frame and caption included: known once the
    // window system has framed the window.
    void showEvent(QShowEvent* event) override;

private:
    void FitOuterSize();

    bool outerSizeSet_ = false;
};
