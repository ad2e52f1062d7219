#pragma once
// The header window: the FITS header of the file last loaded, one row per card, as
// keyword, value and comment in a grid. It lives from start to end, hidden or shown.
#include <QString>
#include <QWidget>

#include <string>
#include <string_view>

#include "core/imgbuffer.h"

class QTableWidget;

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
    // tooltip shows its whole card. cards are whole cards back to back, of any number.
    void ShowHeader(std::string_view cards);
    void ShowHeader(const HeaderCardArea& header);

    // The selected cells as lines of tab-separated texts, blanks kept, one line per row
    // holding a selected cell; Ctrl+C puts it on the clipboard. Escape hides the window.
    QString SelectedText() const;
    void CopySelection() const;

    QTableWidget* StringGrid1;

protected:
    // The design size is the outer size, frame and caption included: known once the
    // window system has framed the window.
    void showEvent(QShowEvent* event) override;

private:
    void SetRowCount(int rows);
    void SetCell(int column, int row, const std::string& text, const QString& tip);
    void FitOuterSize();

    bool outerSizeSet_ = false;
};
