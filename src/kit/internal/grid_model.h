// The Qt side of grids and calendars: a table model that asks the control's
// cell function for each visible cell, the Enter key of lists and grids, and
// dates between day numbers and QDate.
#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <cstdint>
#include <string>
#include <vector>

namespace kit::detail {

struct ControlImpl;

class GridModel : public QAbstractTableModel {
 public:
  GridModel(QObject* parent, ControlImpl* c) : QAbstractTableModel(parent), c_(c) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  void reset(int rows);

  int rows = 0;
  std::vector<std::string> headings;
  std::vector<int> right_columns;  // from 0

 private:
  ControlImpl* c_;
};

// Enter in a list or grid is the control's activation, not the dialog's
// default button.
class EnterFilter : public QObject {
 public:
  EnterFilter(QObject* parent, ControlImpl* c) : QObject(parent), c_(c) {}
  bool eventFilter(QObject* obj, QEvent* e) override;

 private:
  ControlImpl* c_;
};

QDate to_qdate(int32_t day);
int32_t from_qdate(const QDate& date);

}  // namespace kit::detail
