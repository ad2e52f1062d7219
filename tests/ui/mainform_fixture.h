#pragma once
// The fixture of the tests that drive the main window: a window of 1000 × 700 on screen
// with its header window, its settings in a private folder, its file dialog answered
// by the test and its message boxes recorded; files written into a private folder.
#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/common/files.h"
#include "tests/common/fitsfiles.h"
#include "tests/common/scoped_state.h"
#include "tests/ui/ui_fixtures.h"
#include "ui/fitsinfo.h"
#include "ui/fitsmain1.h"

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        infoform = std::make_unique<TFitsinfoform>();
        CreateForm();
    }

    void TearDown() override
    {
        form.reset();
        infoform.reset();
    }

    // A new main window as on a fresh account: the preferences an earlier window of the
    // test wrote are gone (RestartForm keeps them).
    void CreateForm()
    {
        std::filesystem::remove_all(config.Path() + "/velmora");
        RestartForm();
    }

    // A new main window as at the next start of the program.
    void RestartForm()
    {
        form.reset();
        form = std::make_unique<TMainform>(*infoform);
        form->resize(1000, 700);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    std::string Path(const std::string& name) const { return files.PathOf(name); }

    std::string WriteFits(const std::string& name, const FitsImage& image) const
    {
        return files.Write(name, FitsBytes(image));
    }

    std::string WriteBmp(const std::string& name, int width, int height)
    {
        QImage picture(width, height, QImage::Format_RGB888);
        picture.fill(QColor(90, 90, 90));
        EXPECT_TRUE(picture.save(QString::fromStdString(Path(name)), "BMP"));
        return Path(name);
    }

    // The user clicks the load button and picks name in the dialog.
    void Load(const std::string& name)
    {
        answers.Queue(name);
        QTest::mouseClick(Button("Loadbutton"), Qt::LeftButton);
    }

    // The window's controls, found by their object names.
    QToolButton* Button(const char* name) const { return Control<QToolButton>(*form, name); }
    QScrollBar* Bar(const char* name) const { return Control<QScrollBar>(*form, name); }
    QCheckBox* Flip() const { return Control<QCheckBox>(*form, "Flipcheck"); }
    QString LabelText(const char* name) const { return Control<QLabel>(*form, name)->text(); }
    QAction* Command(const char* name) const { return Control<QAction>(*form, name); }
    QMdiArea* ClientArea() const { return Control<QMdiArea>(*form, "ClientArea"); }
    // The frame inside the image window that scrolls a picture larger than the window.
    QScrollArea* PictureFrame() const
    {
        return Control<QScrollArea>(*form->ImageWindow(), "PictureScroller");
    }

    // The mouse moved onto, or the wheel turned by angle over, the point at of widget, as
    // the window system reports them to the main window: to the widget under the mouse
    // first, passed on to its parents when ignored (sendEvent would take that away).
    void MouseOver(const QWidget& widget, QPoint at)
    {
        const QPointF inWindow = widget.mapTo(form.get(), QPointF(at));
        QMouseEvent move(QEvent::MouseMove, inWindow, form->mapToGlobal(inWindow), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        Deliver(move);
    }
    void WheelOver(const QWidget& widget, QPoint at, int angle, Qt::KeyboardModifiers modifiers)
    {
        const QPointF inWindow = widget.mapTo(form.get(), QPointF(at));
        QWheelEvent wheel(inWindow, form->mapToGlobal(inWindow), QPoint(), QPoint(0, angle), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        Deliver(wheel);
    }
    void Deliver(QEvent& event)
    {
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(form->windowHandle(), &event);
        QApplication::processEvents();
    }

    QImage Picture() const { return Grab(*form->ImageWindow()->PaintBox1); }
    QString Caption() const { return form->ImageWindow()->windowTitle(); }
    int WindowCount() const { return int(ClientArea()->subWindowList().size()); }

    PrivateConfigFolder config;
    TempFolder files;
    DialogAnswers answers;
    MessageRecorder boxes;
    std::unique_ptr<TFitsinfoform> infoform;
    std::unique_ptr<TMainform> form;
};
