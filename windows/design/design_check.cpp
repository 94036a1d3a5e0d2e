#include "windows/design/design_check.h"

#include "common/numeric_text.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>


namespace tessavar {

namespace {

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Numbers as the batch command prints them (%.9g).
QString NumberText(double v) { return QString::fromStdString(RuleNumberText(v)); }

QColor LightColour(RuleLevel level) {
  switch (level) {
    case RuleLevel::Green: return QColor(0, 160, 0);
    case RuleLevel::Yellow: return QColor(230, 180, 0);
    case RuleLevel::Red: return QColor(220, 0, 0);
    case RuleLevel::NotAvailable: break;
  }
  return QColor(160, 160, 160);
}

QIcon Light(RuleLevel level) {
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(60, 60, 60));
  painter.setBrush(LightColour(level));
  painter.drawEllipse(1, 1, 12, 12);
  return QIcon(pixmap);
}

QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

}  // namespace

QString RuleSettingsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Tessavar/design-rules.ini");
}

RuleSettings LoadRuleSettings(QSettings& settings) {
  RuleSettings rules = DefaultRuleSettings();
  for (const auto& [key, slot] : RuleSettingSlots(rules)) {
    const std::optional<double> v =
        ParseStrictNumber(settings.value(QString::fromStdString(key)).toString().trimmed().toStdString());
    if (v) *slot = *v;
  }
  return rules;
}

void SaveRuleSettings(QSettings& settings, const RuleSettings& rules) {
  RuleSettings copy = rules;
  for (const auto& [key, slot] : RuleSettingSlots(copy)) {
    settings.setValue(QString::fromStdString(key), NumberText(*slot));
  }
}

RuleSettings LoadUserRuleSettings() {
  QSettings settings(RuleSettingsPath(), QSettings::IniFormat);
  return LoadRuleSettings(settings);
}

bool SaveUserRuleSettings(const RuleSettings& rules) {
  QSettings settings(RuleSettingsPath(), QSettings::IniFormat);
  SaveRuleSettings(settings, rules);
  settings.sync();
  return settings.status() == QSettings::NoError;
}

QString LevelWords(RuleLevel level) {
  switch (level) {
    case RuleLevel::Green: return QStringLiteral("绿灯 合格");
    case RuleLevel::Yellow: return QStringLiteral("黄灯 注意");
    case RuleLevel::Red: return QStringLiteral("红灯 超限");
    case RuleLevel::NotAvailable: break;
  }
  return QStringLiteral("无法计算");
}

FrmCheck::FrmCheck(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("FrmCheck"));
  setWindowTitle(QStringLiteral("设计检查"));
  setAccessibleName(QStringLiteral("设计检查"));
  table_ = new QTableWidget(0, 8, this);
  table_->setObjectName(QStringLiteral("RulesTable"));
  table_->setAccessibleName(QStringLiteral("设计检查结果"));
  table_->setHorizontalHeaderLabels({QStringLiteral("状态"), QStringLiteral("编号"), QStringLiteral("检查项"),
                                     QStringLiteral("数值"), QStringLiteral("单位"), QStringLiteral("黄限"),
                                     QStringLiteral("红限"), QStringLiteral("理由")});
  table_->verticalHeader()->setVisible(false);
  table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->horizontalHeader()->setStretchLastSection(true);
  auto* note = new QLabel(
      QStringLiteral("每次计算后按额定点更新。超过黄限为注意，超过红限为超限；“无法计算”表示设计未完成或数值无法得出。"),
      this);
  note->setWordWrap(true);
  auto* limits = new QPushButton(QStringLiteral("限值(&L)…"), this);
  limits->setObjectName(QStringLiteral("CmdLimits"));
  auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
  close->setObjectName(QStringLiteral("CmdClose"));
  connect(limits, &QPushButton::clicked, this, &FrmCheck::limitsRequested);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(note, 1);
  buttons->addWidget(limits);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addLayout(buttons);
  resize(1240, 34 + 17 * (fontMetrics().height() + 6) + 60);
  ShowResults(EvaluateDesignRules(nullptr, DefaultRuleSettings()));
}

void FrmCheck::ShowResults(const std::vector<RuleResult>& results) {
  table_->setRowCount(static_cast<int>(results.size()));
  const auto& rules = DesignRules();
  for (int row = 0; row < static_cast<int>(results.size()); ++row) {
    const RuleResult& r = results[static_cast<std::size_t>(row)];
    QString reason;
    for (const RuleInfo& info : rules) {
      if (info.id == r.id) reason = Utf8(info.reason);
    }
    const bool formed = r.level != RuleLevel::NotAvailable;
    auto* state = Cell(LevelWords(r.level));
    state->setIcon(Light(r.level));
    state->setData(Qt::AccessibleTextRole, LevelWords(r.level));
    const QString cells[] = {Utf8(r.id),      Utf8(r.text),       formed ? NumberText(r.value) : QString(),
                             Utf8(r.unit),    NumberText(r.yellow), NumberText(r.red)};
    table_->setItem(row, 0, state);
    for (int c = 0; c < 6; ++c) table_->setItem(row, c + 1, Cell(cells[c]));
    table_->setItem(row, 7, Cell(reason));
    for (int c = 0; c < 8; ++c) table_->item(row, c)->setToolTip(reason);
    // A screen reader reads the row as a sentence: level, check, value and limits.
    table_->item(row, 2)->setData(Qt::AccessibleDescriptionRole,
                                  LevelWords(r.level) + QStringLiteral("，") + cells[1] +
                                      (formed ? QStringLiteral("，数值 ") + cells[2] + QLatin1Char(' ') + cells[3]
                                              : QString()) +
                                      QStringLiteral("，黄限 ") + cells[4] + QStringLiteral("，红限 ") + cells[5]);
  }
  for (int c = 0; c < 7; ++c) table_->resizeColumnToContents(c);  // the reasons take the rest
}

RuleLimitsDialog::RuleLimitsDialog(const RuleSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName(QStringLiteral("FrmRuleLimits"));
  setWindowTitle(QStringLiteral("设计检查限值"));
  const auto& rules = DesignRules();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    rows_.push_back({Utf8(rules[i].text), &settings_.limits[i].yellow, &settings_.limits[i].red,
                     Utf8(rules[i].unit), Utf8(rules[i].reason)});
    if (rules[i].id == "slot.fill") {
      rows_.push_back({QStringLiteral("槽满率下限（低于为注意）"), &settings_.slotFillLow, nullptr,
                       QStringLiteral("%"), QStringLiteral("槽面积未充分利用，可加粗导线降低电阻")});
    }
  }
  const struct {
    const char* name;
    MagnetCoercivity RuleSettings::*magnet;
  } magnets[] = {{"铁氧体", &RuleSettings::ferrite},
                 {"铝镍钴", &RuleSettings::alnico},
                 {"稀土钴", &RuleSettings::rareEarthCobalt}};
  for (const auto& m : magnets) {
    MagnetCoercivity& c = settings_.*m.magnet;
    rows_.push_back({QString::fromUtf8(m.name) + QStringLiteral("磁钢内禀矫顽力 Hcj（20 °C）"), &c.hcj20, nullptr,
                     QStringLiteral("Oe"), QStringLiteral("按所用牌号的产品样本填写")});
    rows_.push_back({QString::fromUtf8(m.name) + QStringLiteral("磁钢 Hcj 温度系数"), &c.hcjTc, nullptr,
                     QStringLiteral("%/K"), QStringLiteral("正值表示温度降低时 Hcj 下降（铁氧体）")});
  }
  rows_.push_back({QStringLiteral("最低环境温度"), &settings_.lowestAmbient, nullptr, QStringLiteral("°C"),
                   QStringLiteral("低温堵转退磁检查所用的温度")});

  table_ = new QTableWidget(static_cast<int>(rows_.size()), 5, this);
  table_->setObjectName(QStringLiteral("LimitsTable"));
  table_->setAccessibleName(QStringLiteral("设计检查限值"));
  table_->setHorizontalHeaderLabels({QStringLiteral("检查项"), QStringLiteral("黄限"), QStringLiteral("红限"),
                                     QStringLiteral("单位"), QStringLiteral("理由")});
  table_->verticalHeader()->setVisible(false);
  table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  table_->horizontalHeader()->setStretchLastSection(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  QPushButton* defaults = buttons->addButton(QStringLiteral("恢复默认值"), QDialogButtonBox::ResetRole);
  defaults->setObjectName(QStringLiteral("CmdDefaults"));
  connect(defaults, &QPushButton::clicked, this, &RuleLimitsDialog::RestoreDefaults);
  connect(buttons, &QDialogButtonBox::accepted, this, &RuleLimitsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &RuleLimitsDialog::reject);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("LimitsMessage"));
  message_->setStyleSheet(QStringLiteral("color: #c00000"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addWidget(message_);
  layout->addWidget(buttons);
  resize(1180, 640);
  Fill();
}

void RuleLimitsDialog::Fill() {
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    const Row& r = rows_[static_cast<std::size_t>(row)];
    table_->setItem(row, 0, Cell(r.label));
    auto* yellow = new QTableWidgetItem(NumberText(*r.yellow));
    table_->setItem(row, 1, yellow);
    table_->setItem(row, 2, r.red ? new QTableWidgetItem(NumberText(*r.red)) : Cell(QString()));
    table_->setItem(row, 3, Cell(r.unit));
    table_->setItem(row, 4, Cell(r.reason));
    table_->item(row, 4)->setToolTip(r.reason);
  }
  for (int c = 0; c < 4; ++c) table_->resizeColumnToContents(c);
}

void RuleLimitsDialog::RestoreDefaults() {
  settings_ = DefaultRuleSettings();
  message_->clear();
  Fill();
}

bool RuleLimitsDialog::ReadTable() {
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    const Row& r = rows_[static_cast<std::size_t>(row)];
    for (int column : {1, 2}) {
      double* target = column == 1 ? r.yellow : r.red;
      if (!target) continue;
      const std::optional<double> v = ParseStrictNumber(table_->item(row, column)->text().trimmed().toStdString());
      if (!v) {
        table_->setCurrentCell(row, column);
        message_->setText(QStringLiteral("“%1”的%2“%3”不是数字，请重新输入。")
                              .arg(r.label, column == 1 ? QStringLiteral("黄限") : QStringLiteral("红限"),
                                   table_->item(row, column)->text()));
        return false;
      }
      *target = *v;
    }
  }
  message_->clear();
  return true;
}

void RuleLimitsDialog::accept() {
  if (!ReadTable()) {
    table_->editItem(table_->currentItem());
    return;
  }
  QDialog::accept();
}

}  // namespace tessavar
