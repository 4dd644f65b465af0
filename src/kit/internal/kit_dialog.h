// KitDialog: the QDialog of a kit Dialog. Every way out (buttons, Esc, the
// close box, done()) goes through DialogImpl::end so the dialog's valid
// clause and the transcript see it.
#pragma once

#include <QCloseEvent>
#include <QDialog>
#include <QMouseEvent>

namespace kit::detail {

class DialogImpl;
struct ControlImpl;

class KitDialog : public QDialog {
 public:
  explicit KitDialog(DialogImpl* impl);
  bool allow_done = false;
  DialogImpl* impl;

  void done(int r) override;
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
};

// Keys inside a get: Enter and Down move on, Up moves back, F2..F12 and Alt+F1 go to
// the SET KEY handlers.
class GetKeyFilter : public QObject {
 public:
  GetKeyFilter(QObject* parent, ControlImpl* c) : QObject(parent), c_(c) {}
  bool eventFilter(QObject* obj, QEvent* e) override;

 private:
  ControlImpl* c_;
  // The field had the focus when its window went inactive (another window
  // came up, or the user switched away): getting the focus back with the
  // window is no new entry into the field.
  bool left_with_window_ = false;
};

}  // namespace kit::detail
