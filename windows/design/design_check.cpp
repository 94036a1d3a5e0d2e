/*
 * Keeps the design-rule limits in an INI file, shows each run's rule results, and edits the
 * limits. LoadRuleSettings and SaveRuleSettings walk RuleSettingSlots, which pairs each key with a
 * pointer into a RuleSettings, so the file holds one %.9g number per key. Loading starts from the
 * defaults and puts the default back for any value the editor would refuse. FrmCheck::ShowResults
 * rebuilds its whole table from the results sorted by severity, and its limits button only emits
 * limitsRequested. RuleLimitsDialog edits its own copy, settings_: each Row holds pointers into
 * that copy, ReadTable writes the typed cells through them, and accept closes the dialog only
 * after both tables are read without a refusal.
 */
#include "windows/design/design_check.h"

#include "common/numeric_text.h"

#include <QDialogButtonBox>
#include <QGroupBox>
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

// The length is passed explicitly, so the text does not need a terminating null.
QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Numbers as the batch command prints them (%.9g): what the settings file and the editor keep.
QString NumberText(double v) { return QString::fromStdString(RuleNumberText(v)); }

// Numbers as the panel shows them: 4 significant digits.
QString ShownText(double v) { return QString::fromStdString(RuleDisplayText(v)); }

// NotAvailable breaks out of the switch and falls through to grey, and so does any value outside
// the four named levels.
QColor LightColour(RuleLevel level) {
  switch (level) {
    case RuleLevel::Green: return QColor(0, 160, 0);
    case RuleLevel::Yellow: return QColor(230, 180, 0);
    case RuleLevel::Red: return QColor(220, 0, 0);
    case RuleLevel::NotAvailable: break;
  }
  return QColor(160, 160, 160);
}

// Draws a 12-pixel disc with a 1-pixel margin inside a transparent 14×14 pixmap, outlined in dark
// grey, so every level's icon has the same size in the state column.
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

// The flags leave out ItemIsEditable, so the cell is read-only even in a table that allows
// editing. The limits dialog relies on this for its label, unit and reason cells.
QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

}  // namespace

// The generic configuration folder plus "/Tessavar/design-rules.ini"; QSettings opens it in
// IniFormat.
QString RuleSettingsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Tessavar/design-rules.ini");
}

// The first pass overwrites the defaults with each key's stored text, trimmed and run through
// ParseStrictNumber. A value that the parser rejects leaves the slot's default untouched.
RuleSettings LoadRuleSettings(QSettings& settings) {
  RuleSettings rules = DefaultRuleSettings();
  // Each slot points into rules, so assigning through it changes rules in place.
  for (const auto& [key, slot] : RuleSettingSlots(rules)) {
    const std::optional<double> v =
        ParseStrictNumber(settings.value(QString::fromStdString(key)).toString().trimmed().toStdString());
    if (v) *slot = *v;
  }
  // Values the editor would not take (the file edited by hand) keep their defaults.
  const RuleSettings defaults = DefaultRuleSettings();
  const auto& table = DesignRules();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!LimitsInOrder(table[i].kind, rules.limits[i])) rules.limits[i] = defaults.limits[i];
  }
  // Pointers to members let one loop cover the three magnet materials. Only hcj20 is checked here,
  // against the same "not negative" rule the editor applies; hcjTc is taken as stored.
  for (auto magnet : {&RuleSettings::ferrite, &RuleSettings::alnico, &RuleSettings::rareEarthCobalt}) {
    if ((rules.*magnet).hcj20 < 0) (rules.*magnet).hcj20 = (defaults.*magnet).hcj20;
  }
  // Written as !(x > 0), so zero, negative values and NaN all fall back to the default. This
  // matches the AboveZero check the editor applies to this value.
  if (!(rules.maxSupplyRatio > 0)) rules.maxSupplyRatio = defaults.maxSupplyRatio;
  return rules;
}

// The slots come from a copy because they hand out writable pointers, while rules is const. Each
// value is stored as %.9g text, which LoadRuleSettings parses back.
void SaveRuleSettings(QSettings& settings, const RuleSettings& rules) {
  RuleSettings copy = rules;
  for (const auto& [key, slot] : RuleSettingSlots(copy)) {
    settings.setValue(QString::fromStdString(key), NumberText(*slot));
  }
}

// Opens the file afresh on each call, so it reads whatever was last synced to disk.
RuleSettings LoadUserRuleSettings() {
  QSettings settings(RuleSettingsPath(), QSettings::IniFormat);
  return LoadRuleSettings(settings);
}

// sync() forces the write before status() is checked. Without it, a write error could show up only
// when the QSettings object is destroyed, after the result had already been returned.
bool SaveUserRuleSettings(const RuleSettings& rules) {
  QSettings settings(RuleSettingsPath(), QSettings::IniFormat);
  SaveRuleSettings(settings, rules);
  settings.sync();
  return settings.status() == QSettings::NoError;
}

// NotAvailable, and any unnamed value, falls through to "无法计算".
QString LevelWords(RuleLevel level) {
  switch (level) {
    case RuleLevel::Green: return QStringLiteral("绿灯 合格");
    case RuleLevel::Yellow: return QStringLiteral("黄灯 注意");
    case RuleLevel::Red: return QStringLiteral("红灯 超限");
    case RuleLevel::NotAvailable: break;
  }
  return QStringLiteral("无法计算");
}

// A separate top-level window (Qt::Window) with an eight-column, read-only, row-selecting table.
// It fills itself at once from EvaluateDesignRules with no design and the default limits, so the
// table has rows before the first run.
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
  // The row height is one text line plus 6 pixels; the height given to resize below uses the same
  // figure.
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
  // The button only emits a signal; whoever owns the window opens the limits dialog.
  connect(limits, &QPushButton::clicked, this, &FrmCheck::limitsRequested);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("CheckCount"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(note, 1);
  buttons->addWidget(limits);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addWidget(count_);
  layout->addLayout(buttons);
  // The height allows one row per rule plus the header row, and 34 + 90 pixels for the frame,
  // count line and buttons. For example, with a 16-pixel font (22-pixel rows) and 20 rules, the
  // height is 34 + 21·22 + 90 = 586.
  resize(1240, 34 + static_cast<int>(kRuleCount + 1) * (fontMetrics().height() + 6) + 90);
  ShowResults(EvaluateDesignRules(nullptr, DefaultRuleSettings()));
}

// Counts the results by level. For example, levels Red, Green, Green, NotAvailable give "1 红 · 0 黄
// · 2 绿 · 1 无法计算". An empty list gives four zeros.
QString CountText(const std::vector<RuleResult>& results) {
  int red = 0, yellow = 0, green = 0, none = 0;
  for (const RuleResult& r : results) {
    switch (r.level) {
      case RuleLevel::Red: ++red; break;
      case RuleLevel::Yellow: ++yellow; break;
      case RuleLevel::Green: ++green; break;
      case RuleLevel::NotAvailable: ++none; break;
    }
  }
  return QStringLiteral("%1 红 · %2 黄 · %3 绿 · %4 无法计算").arg(red).arg(yellow).arg(green).arg(none);
}

// setRowCount trims or extends the table to the number of results, and every cell of every row is
// then set anew, so nothing from an earlier run is left behind.
void FrmCheck::ShowResults(const std::vector<RuleResult>& unordered) {
  const std::vector<RuleResult> results = BySeverity(unordered);
  count_->setText(CountText(results));
  count_->setAccessibleName(count_->text());
  table_->setRowCount(static_cast<int>(results.size()));
  for (int row = 0; row < static_cast<int>(results.size()); ++row) {
    const RuleResult& r = results[static_cast<std::size_t>(row)];
    // A result whose id FindRule does not know gets an empty reason in its reason cell, tooltips
    // and row description.
    const RuleInfo* info = FindRule(r.id);
    const QString reason = info ? Utf8(info->reason) : QString();
    // When no value could be formed, the value cell is left blank rather than showing a number.
    const bool formed = r.level != RuleLevel::NotAvailable;
    auto* state = Cell(LevelWords(r.level));
    state->setIcon(Light(r.level));
    state->setData(Qt::AccessibleTextRole, LevelWords(r.level));
    // Entries 0–5 fill columns 1–6. The red cell stays blank for a rule without a red limit, and
    // the yellow limit is always shown.
    const QString cells[] = {Utf8(r.id),      Utf8(r.text),       formed ? ShownText(r.value) : QString(),
                             Utf8(r.unit),    ShownText(r.yellow), r.hasRed ? ShownText(r.red) : QString()};
    table_->setItem(row, 0, state);
    for (int c = 0; c < 6; ++c) table_->setItem(row, c + 1, Cell(cells[c]));
    table_->setItem(row, 7, Cell(reason));
    // Every cell of the row shows the reason as its tooltip, so the reason can be read even where
    // its own column is cut off.
    for (int c = 0; c < 8; ++c) table_->item(row, c)->setToolTip(reason);
    // A screen reader reads the row as a sentence: level, check, value and limits.
    table_->item(row, 2)->setData(Qt::AccessibleDescriptionRole,
                                  LevelWords(r.level) + QStringLiteral("，") + cells[1] +
                                      (formed ? QStringLiteral("，数值 ") + cells[2] + QLatin1Char(' ') + cells[3]
                                              : QString()) +
                                      QStringLiteral("，黄限 ") + cells[4] +
                                      (r.hasRed ? QStringLiteral("，红限 ") + cells[5] : QString()));
  }
  // Column 7 is left out because setStretchLastSection gives it whatever width remains.
  for (int c = 0; c < 7; ++c) table_->resizeColumnToContents(c);  // the reasons take the rest
}

// settings_ is a copy; all Row pointers below point into it, so the caller's settings are
// untouched until it reads Settings().
RuleLimitsDialog::RuleLimitsDialog(const RuleSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName(QStringLiteral("FrmRuleLimits"));
  setWindowTitle(QStringLiteral("设计检查限值"));
  const auto& rules = DesignRules();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    // A YellowOnly rule gets a null red pointer. FillTable then shows a read-only blank cell for
    // it, and ReadRows skips that cell.
    const bool hasRed = rules[i].kind != RuleKind::YellowOnly;
    rows_.push_back({Utf8(rules[i].text), &settings_.limits[i].yellow, hasRed ? &settings_.limits[i].red : nullptr,
                     Utf8(rules[i].unit), Utf8(rules[i].reason), static_cast<int>(i)});
    // An extra row follows the slot-fill rule for its lower bound. That row keeps rule = -1 and
    // Check::None, so it is not checked against the order of any rule's limits.
    if (rules[i].id == "slot.fill") {
      rows_.push_back({QStringLiteral("槽满率下限（低于为注意）"), &settings_.slotFillLow, nullptr,
                       QStringLiteral("%"), QStringLiteral("槽面积未充分利用，可加粗导线降低电阻")});
    }
  }
  // Each material contributes two rows to the magnet table: Hcj at 20 °C, which must not be
  // negative, and its temperature coefficient, which is not checked.
  const struct {
    const char* name;
    MagnetCoercivity RuleSettings::*magnet;
  } magnets[] = {{"铁氧体", &RuleSettings::ferrite},
                 {"铝镍钴", &RuleSettings::alnico},
                 {"稀土钴", &RuleSettings::rareEarthCobalt}};
  for (const auto& m : magnets) {
    MagnetCoercivity& c = settings_.*m.magnet;
    magnetRows_.push_back({QString::fromUtf8(m.name) + QStringLiteral("磁钢内禀矫顽力 Hcj（20 °C）"), &c.hcj20,
                           nullptr, QStringLiteral("Oe"), QStringLiteral("按所用牌号的产品样本填写"), -1,
                           Row::Check::NotNegative});
    magnetRows_.push_back({QString::fromUtf8(m.name) + QStringLiteral("磁钢 Hcj 温度系数"), &c.hcjTc, nullptr,
                           QStringLiteral("%/K"), QStringLiteral("正值表示温度降低时 Hcj 下降（铁氧体）")});
  }
  // The lowest ambient temperature takes any number. The supply ratio must be above 0, the same
  // rule LoadRuleSettings enforces when it reads the file.
  magnetRows_.push_back({QStringLiteral("最低环境温度"), &settings_.lowestAmbient, nullptr, QStringLiteral("°C"),
                         QStringLiteral("低温起动时绕组电阻按 (234.5 + θ)/(234.5 + 20) 取冷态值，Hcj 按温度系数折算")});
  magnetRows_.push_back({QStringLiteral("最高电源电压／额定电压"), &settings_.maxSupplyRatio, nullptr,
                         QStringLiteral("倍"), QStringLiteral("低温起动时的最高电源电压，如 12 V 车用电机取 1.25（约 15 V）"),
                         -1, Row::Check::AboveZero});

  // Both tables share this setup: hidden row numbers, rows one line plus 8 pixels high, and a last
  // column that stretches.
  const auto makeTable = [this](int rows, const QStringList& headers, const QString& name) {
    auto* t = new QTableWidget(rows, static_cast<int>(headers.size()), this);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
  };
  table_ = makeTable(static_cast<int>(rows_.size()),
                     {QStringLiteral("检查项"), QStringLiteral("黄限"), QStringLiteral("红限"), QStringLiteral("单位"),
                      QStringLiteral("理由")},
                     QStringLiteral("LimitsTable"));
  table_->setAccessibleName(QStringLiteral("设计检查限值"));
  magnetTable_ = makeTable(static_cast<int>(magnetRows_.size()),
                           {QStringLiteral("项目"), QStringLiteral("数值"), QString(), QStringLiteral("单位"),
                            QStringLiteral("说明")},
                           QStringLiteral("MagnetTable"));
  // Magnet rows have no red value, so column 2 is hidden. Keeping it means FillTable and ReadRows
  // can use the same column numbers for both tables.
  magnetTable_->setColumnHidden(2, true);
  magnetTable_->setAccessibleName(QStringLiteral("磁钢数据"));
  auto* magnetGroup = new QGroupBox(QStringLiteral("磁钢数据（低温堵转退磁检查）"), this);
  magnetGroup->setObjectName(QStringLiteral("MagnetGroup"));
  auto* magnetLayout = new QVBoxLayout(magnetGroup);
  magnetLayout->addWidget(magnetTable_);
  // The minimum height fits every magnet row plus the header, so that group never needs to scroll.
  magnetTable_->setMinimumHeight(static_cast<int>(magnetRows_.size() + 1) * (fontMetrics().height() + 8) + 6);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  QPushButton* defaults = buttons->addButton(QStringLiteral("恢复默认值"), QDialogButtonBox::ResetRole);
  defaults->setObjectName(QStringLiteral("CmdDefaults"));
  // The reset button is wired to RestoreDefaults rather than to a dialog result, so the dialog
  // stays open after it is pressed.
  connect(defaults, &QPushButton::clicked, this, &RuleLimitsDialog::RestoreDefaults);
  // accepted goes to the overridden accept, which reads and checks both tables before the dialog
  // closes.
  connect(buttons, &QDialogButtonBox::accepted, this, &RuleLimitsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &RuleLimitsDialog::reject);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("LimitsMessage"));
  message_->setStyleSheet(QStringLiteral("color: #c00000"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_, 1);
  layout->addWidget(magnetGroup);
  layout->addWidget(message_);
  layout->addWidget(buttons);
  resize(1180, 820);
  // Fill runs last, after both tables and message_ exist.
  Fill();
}

// Only the yellow cell and a non-null red cell are plain, editable items; all other cells come
// from Cell and are read-only. Values are shown as %.9g text, the same form ReadRows parses back.
void RuleLimitsDialog::FillTable(QTableWidget* table, const std::vector<Row>& rows) {
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    const Row& r = rows[static_cast<std::size_t>(row)];
    table->setItem(row, 0, Cell(r.label));
    table->setItem(row, 1, new QTableWidgetItem(NumberText(*r.yellow)));
    table->setItem(row, 2, r.red ? new QTableWidgetItem(NumberText(*r.red)) : Cell(QString()));
    table->setItem(row, 3, Cell(r.unit));
    table->setItem(row, 4, Cell(r.reason));
    table->item(row, 4)->setToolTip(r.reason);
  }
  // Columns 0–3 fit their contents; the reason column takes the rest of the width.
  for (int c = 0; c < 4; ++c) table->resizeColumnToContents(c);
}

void RuleLimitsDialog::Fill() {
  FillTable(table_, rows_);
  FillTable(magnetTable_, magnetRows_);
}

// The whole copy is replaced, including the magnet data, and both tables are refilled, so any
// typed text is discarded. Because settings_ is assigned to and not rebuilt, the Row pointers stay
// valid.
void RuleLimitsDialog::RestoreDefaults() {
  settings_ = DefaultRuleSettings();
  message_->clear();
  Fill();
}

// Moves the current cell to the refused one and gives its table focus; accept depends on that
// focus to pick which table to reopen for editing.
void RuleLimitsDialog::Refuse(QTableWidget* table, int row, int column, const QString& why) {
  table->setCurrentCell(row, column);
  table->setFocus();
  message_->setText(why);
}

// Each number is written through its pointer as soon as it passes. A refusal partway through
// therefore leaves the rows already read written into settings_. limits only chooses the wording
// of the messages for the two tables.
bool RuleLimitsDialog::ReadRows(QTableWidget* table, const std::vector<Row>& rows) {
  const bool limits = table == table_;
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    const Row& r = rows[static_cast<std::size_t>(row)];
    for (int column : {1, 2}) {
      double* target = column == 1 ? r.yellow : r.red;
      if (!target) continue;
      // FillTable created an item for every cell, and a null red pointer is skipped before this
      // point, so the item exists.
      const QString text = table->item(row, column)->text();
      const std::optional<double> parsed = ParseStrictNumber(text.trimmed().toStdString());
      const QString what = !limits ? QStringLiteral("数值") : column == 1 ? QStringLiteral("黄限") : QStringLiteral("红限");
      if (!parsed) {
        Refuse(table, row, column, QStringLiteral("“%1”的%2“%3”不是数字，请重新输入。").arg(r.label, what, text));
        return false;
      }
      const double v = *parsed;
      if (r.check == Row::Check::NotNegative && v < 0) {
        Refuse(table, row, column, QStringLiteral("“%1”不能为负值，请重新输入。").arg(r.label));
        return false;
      }
      if (r.check == Row::Check::AboveZero && !(v > 0)) {
        Refuse(table, row, column, QStringLiteral("“%1”必须大于 0，请重新输入。").arg(r.label));
        return false;
      }
      *target = v;
    }
    // The order check runs only after both of the row's limits have been written, using the values
    // now in settings_. A refusal here points at the yellow cell.
    if (r.rule >= 0) {
      const RuleInfo& info = DesignRules()[static_cast<std::size_t>(r.rule)];
      const RuleLimits& l = settings_.limits[static_cast<std::size_t>(r.rule)];
      if (!LimitsInOrder(info.kind, l)) {
        // The direction word follows the rule kind. For example, for an AtOrBelow rule with yellow
        // 5 and red 6, the message reads "黄限 5 低于红限 6（此项越低越严重）".
        const bool below = info.kind == RuleKind::AtOrBelow;
        Refuse(table, row, 1,
               QStringLiteral("“%1”的黄限 %2 %3红限 %4（此项越%5越严重），请重新输入。")
                   .arg(r.label, NumberText(l.yellow), below ? QStringLiteral("低于") : QStringLiteral("超过"),
                        NumberText(l.red), below ? QStringLiteral("低") : QStringLiteral("高")));
        return false;
      }
    }
  }
  return true;
}

// The limits table is read first, and the magnet table only when the first passes. The message is
// cleared only after both succeed, so a refusal's text stays on screen.
bool RuleLimitsDialog::ReadTable() {
  if (!ReadRows(table_, rows_) || !ReadRows(magnetTable_, magnetRows_)) return false;
  message_->clear();
  return true;
}

// On failure, Refuse has already focused the offending table and made the refused cell current, so
// that cell reopens in the editor and the dialog stays open.
void RuleLimitsDialog::accept() {
  if (!ReadTable()) {
    QTableWidget* table = magnetTable_->hasFocus() ? magnetTable_ : table_;
    table->editItem(table->currentItem());
    return;
  }
  QDialog::accept();
}

}  // namespace tessavar
