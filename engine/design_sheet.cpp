// The design calculation sheet: commutation check, rated point, the summary in the performance
// window's picture box and the sheet text on the sheet channel ("vokt1.tmp"); showing it in the main
// window joins the sheet and the chosen-torque blocks ("vokt2.tmp").
#include "common/numeric_text.h"
#include "engine/design_engine.h"

namespace tessavar {

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kLightBlue{0, 0, 255};

// Blanks for the sheet's columns: B(n) for n up to 32 (the widest run is 16).
constexpr std::string_view kBlanks = "                                ";
std::string_view B(int n) { return kBlanks.substr(0, static_cast<size_t>(n)); }

constexpr std::string_view kStars10 = "＊＊＊＊＊＊＊＊＊＊";
constexpr std::string_view kStars31 =
    "＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊";

// The pieces of one line joined into one string, sized once with room for the CR LF a sheet line gets.
template <typename... Pieces>
std::string Cat(const Pieces&... pieces) {
  const std::string_view views[] = {std::string_view(pieces)...};
  size_t size = 2;
  for (std::string_view v : views) size += v.size();
  std::string out;
  out.reserve(size);
  for (std::string_view v : views) out += v;
  return out;
}

std::string Banner(std::string_view title) { return Cat(kStars10, title, kStars10); }

constexpr std::string_view kConsistentTitle = "计算模型：一致模型（单一转矩/反电势常数，功率平衡闭合）";

}  // namespace

OutputSurface& DesignEngine::Surface() { return ports_.surface ? *ports_.surface : noSurface_; }

void DesignEngine::PictureLine(const std::string& text) { Surface().Print(text, true); }

void DesignEngine::ChannelLine(int channel, std::string text) {
  if (!ports_.sheetFiles) return;
  text += "\r\n";
  ports_.sheetFiles->Write(channel, text);
}

MagnetShape DesignEngine::ShownMagnetShape() const {
  return ports_.fields ? ports_.fields->magnetShape() : d_.magnetShape;
}

MagnetMaterial DesignEngine::ShownMagnetMaterial() const {
  return ports_.fields ? ports_.fields->magnetMaterial() : d_.magnetMaterial;
}

SlotShape DesignEngine::ShownSlotShape() const {
  return ports_.fields ? ports_.fields->slotShape() : d_.slotShape;
}

// The classic sheet labels the flux, which is in maxwell, "Wb"; the consistent one says Mx.
std::string_view DesignEngine::FluxUnit() const { return Consistent() ? "Mx" : "Wb"; }

void DesignEngine::WriteDesignSheet() {
  ratedPointRefused_ = false;
  CalcCommutation();
  Step([&] { Set(d_.T2, R(0)); });
  CalcPerformancePoint();
  if (d_.n <= 0.0f) return RefuseRatedPoint();
  PrintDesignSummary();
  if (!ports_.sheetFiles) return;  // no sheet files: the sheet would go nowhere, it is not composed
  ports_.sheetFiles->CloseAll();
  ports_.sheetFiles->OpenForWrite(kSheetChannel, kSheetFile);
  ports_.sheetFiles->OpenForWrite(kPointChannel, kPointFile);
  WriteSheetHead();
  WriteSlotSection();
  WriteSheetResults();
}

// A rated point at which the motor stands still or runs backwards is no design: its sheet would
// print a negative speed, output and efficiency as a finished result. Nothing of it is shown, no
// earlier sheet can be shown in its place, and the run ends with the figures the designer needs to
// see why (the rated torque above the starting torque, as a rule).
void DesignEngine::RefuseRatedPoint() {
  ratedPointRefused_ = true;
  rated_.reset();
  Surface().Clear();
  if (ports_.sheetFiles) {
    ports_.sheetFiles->CloseAll();
    ports_.sheetFiles->OpenForWrite(kSheetChannel, kSheetFile);
    ports_.sheetFiles->OpenForWrite(kPointChannel, kPointFile);
    ports_.sheetFiles->CloseAll();
  }
  const auto text = [](bool formed, float v) { return formed ? TextOf32(v) : std::string("?"); };
  Report(InputReport{"额定点计算转速为零或负值（额定转矩 " + text(ratedPoint_.torqueFormed, d_.T2) + " g·cm，起动转矩 " +
                         text(ratedPoint_.startTorqueFormed, d_.Tst) +
                         " g·cm）：本设计带不动额定负载。请增大磁钢或电枢尺寸、减少绕组匝数，或检查额定数据。",
                     InputReport::Kind::Warning, std::nullopt, {}, false, true});
}

void DesignEngine::CalcCommutation() {
  auto& d = d_;
  Step([&] { Set(d.tK, R(kPi) * d.Dk / d.K); });
  Step([&] { Set(d.va, R(kPi) * d.D2 * d.Nn / 60 / 100); });  // cm per minute to m/s
  // Leakage permeances of the commutating coil, per unit length, in the usual forms of small-motor
  // design: tooth tip 0.92·log10(π·t2/W20), end winding 0.375·lav/L2, and the slot from its
  // dimensions, or 0.623 for a round slot.
  double lambdaT = 0, lambdaE = 0, lambdaS = 0, er = 0, bq = 0;
  Step([&] { lambdaT = (R(0.92) * Ln(R(kPi) * d.t2 / d.W20) / Ln(R(10))).v(); });
  Step([&] { lambdaE = (R(0.375) * d.lav / d.L2).v(); });
  if (ShownSlotShape() == SlotShape::Circular) {
    lambdaS = 0.623;
  } else {
    Step([&] {
      lambdaS = (R(d.d20) / d.W20 + R(d.d21) / d.W21 + R(2) * d.d24 / 3 / (R(d.W21) + d.D2i)).v();
    });
  }
  // Reactance EMF at rated current (Aload of the winding design), the classic er = Ns·va·A·L·Σλ·10^−6:
  // with va in m/s, A in A/cm and L in cm, 10^−6 gives volts.
  Step([&] {
    er = (R(d.Ns) * d.va * d.Aload * d.L2 * (R(lambdaT) + lambdaE + lambdaS) * 1e-6).v();
  });
  // Armature-reaction flux density in the commutation zone: air gap and magnet in series.
  Step([&] {
    const R mu0 = R(0.4) * kPi * 1e-6;  // H/cm: 4π·10^−7 H/m
    const R gap = R(2) * d.g / d.tau / (R(1) - d.ag) / mu0;
    const R magnet =
        R(kPi) / 4 * (R(d.Dmo) + d.Dmi) * (R(1) - d.ag) / ((R(d.Dmo) - d.Dmi) * d.ur * 0.4 * kPi * 1e-6);
    bq = (R(d.Aload) / (gap + magnet)).v();
  });
  Step([&] { Set(d.eCom, R(er) + R(d.Ns) * d.va * d.L2 * bq); });
  if (Consistent()) {
    // The zone the commutating coil sweeps: its sides lie y slots apart, K/p segments make a pole
    // pitch, so the coil is |K/p − y·K/Z| segments short of full pitch (the classic coilSpan/2 holds
    // for p = 2 and K = Z only, and can turn the zone negative).
    Step([&] {
      const R y = R(d.coilSpan) / d.p;
      Set(d.bkr, R(d.D2) / d.Dk * d.Bb +
                     (R(d.K) / d.Z + Abs(R(d.K) / d.p - y * d.K / d.Z) - R(2) / d.p) * d.D2 / d.Dk * d.tK);
    });
  } else {
    Step([&] {
      Set(d.bkr, R(d.D2) / d.Dk * d.Bb +
                     (R(d.K) / d.Z + R(d.K) / d.p - R(d.coilSpan) / 2 - R(2) / d.p) * d.D2 / d.Dk * d.tK);
    });
  }
  Step([&] { Set(d.bkrRatio, R(d.bkr) / d.tau / (R(1) - d.ag)); });
}

void DesignEngine::PrintDesignSummary() {
  // No picture box: nothing would be shown (the do-nothing surface keeps the black pen it has).
  if (!ports_.surface) return;
  const auto& d = d_;
  OutputSurface& s = Surface();
  s.Clear();
  s.SetForeColor(kBlack);
  if (Consistent()) PictureLine(Cat(B(12), kConsistentTitle));
  PictureLine("");
  PictureLine(Cat(B(12), "磁钢工作点：每极磁通量为", B(1), Fmt(d.phiM, "0.00"), B(1), FluxUnit()));
  PictureLine("");
  PictureLine(Cat(B(12), "导线直径", B(1), Fmt(d.Dm, "0.00"), B(1), "mm", B(4), "绕组每线圈匝数", B(1), Fmt(d.Ws, "00"), B(1), "匝", B(4), "槽满率", Fmt(d.slotFill, "0.00"), B(1), "％"));
  PictureLine("");
  s.SetForeColor(kLightBlue);
  PictureLine(Cat(B(12), kStars31));
  s.SetForeColor(kBlack);
  PictureLine("");
  PictureLine(Cat(B(12), "空载性能："));
  PictureLine(Cat(B(16), "空载电流", B(1), Fmt(d.I0, "0.00000"), B(1), "A", B(3), B(4), "空载转速", B(1), Fmt(d.n0, "0.0"), B(1), "r/min"));
  PictureLine("");
  PictureLine(Cat(B(12), "起动性能："));
  PictureLine(Cat(B(15), "起动电流", B(1), Fmt(d.Ist, "0.00000"), B(1), "A", B(3), "起动电流倍数", B(1), Fmt(d.IstRatio, "0.00000"), B(1), "倍"));
  PictureLine(Cat(B(15), "起动转矩", B(1), Fmt(d.Tst, "0.00000"), B(1), "g.cm", B(3), "起动转矩倍数", B(1), Fmt(d.TstRatio, "0.00000"), B(1), "倍"));
  PictureLine("");
  PictureLine(Cat(B(12), "额定性能："));
  PictureLine(Cat(B(16), "转矩", B(1), Fmt(d.T2, "0.00000"), B(1), "g.cm", B(3), "电流", B(1), Fmt(d.I, "0.00000"), B(1), "A", B(3), "转速", B(1), Fmt(d.n, "0.0"), B(1), "r/min"));
  PictureLine(Cat(B(16), "输出功率", B(1), Fmt(d.P2, "0.00000"), B(1), "W", B(3), "输入功率", B(1), Fmt(d.P1, "0.00000"), B(1), "W", B(3), "效率", B(1), Fmt(100.0 * d.eta, "0.000"), B(1), "％"));
  if (Consistent()) {
    PictureLine(Cat(B(16), "功率平衡", B(1), Fmt(d.P1, "0.00000"), B(1), "=", B(1), Fmt(d.P2, "0.00000"), B(1), "+", B(1), Fmt(d.Pcu, "0.00000"), B(1), "+", B(1), Fmt(d.Pb, "0.00000"), B(1), "+", B(1), Fmt(d.P0n, "0.00000"), B(1), "W", B(3), "（输入＝输出＋铜耗＋电刷损耗＋空载损耗）"));
  }
  PictureLine("");
  PictureLine("");
}

void DesignEngine::WriteSheetHead() {
  const auto& d = d_;
  const std::string today = ports_.clock ? ports_.clock->Today() : std::string();
  auto line = [&](std::string text) { ChannelLine(kSheetChannel, std::move(text)); };
  if (Consistent()) line(Cat(B(13), kConsistentTitle));
  line("");
  line(Cat(B(13), "TessavarCAD系统", B(4), today));
  line("");
  line(Banner("额定数据"));
  line("");
  line(Cat(B(5), "电机型号", B(1), d.motorType, B(5), "额定电压(V)", Num(d.Un), B(5), "额定电流(A)", Num(d.In)));
  line(Cat(B(5), "额定转速(r/min)", Num(d.Nn), B(5), "额定功率(W)", Num(d.P2n), B(5), "电机极数p", Num(d.p)));
  line("");
  line(Banner("重要系数"));
  line("");
  line(Cat(B(5), "磁钢漏磁系数", Num(d.sigma), B(5), "永磁体相对导磁率ur", Num(d.ur), B(5), "极弧系数ag", Num(d.ag)));
  line(Cat(B(5), "永磁体剩磁", Num(d.Br), B(5), "永磁体回复直线斜率", Num(d.um)));
  line("");
  line(Banner("定子"));
  line("");
  line(Cat(B(5), "机壳外径D1(cm)", Num(d.D1), B(5), "机壳厚度Hj1(cm)", Num(d.Hj1), B(5), "机壳长度Lk(cm)", Num(d.Lk)));
  line(Cat(B(5), "单边气隙尺寸g(cm)", Num(d.g), B(5), "磁钢轴向长度l1(cm)", Num(d.L1)));
  line(MagnetPieces());
  line("");
  line(Banner("电枢"));
  line("");
  line(Cat(B(5), "电枢外径D2(cm)", Num(d.D2), B(5), "电枢冲片内径(cm)", Num(d.D2i), B(5), "槽数Z", Num(d.Z)));
  line(Cat(B(5), "电枢铁心长度l2(cm)", Num(d.L2), B(5), "电枢冲片材料", d.material));
  line(Cat(B(5), "铁心叠压系数Kfe", Num(d.Kfe), B(5), "冲片齿宽bt2", Num(d.bt2)));
  line("");
  line(Banner("换向器与电刷"));
  line("");
  line(Cat(B(5), "换向器外径Dk", Num(d.Dk), B(5), "换向器片宽bk", Num(d.bk), B(5), "换向器片数K", Num(d.K)));
  line(Cat(B(5), "电刷宽度Bb", Num(d.Bb), B(5), "电刷长度Lb", Num(d.Lb)));
}

std::string DesignEngine::MagnetPieces() const {
  const bool arc = ShownMagnetShape() == MagnetShape::Arc;
  const MagnetMaterial m = ShownMagnetMaterial();
  const std::string_view material = m == MagnetMaterial::Ferrite  ? "磁钢材料：铁氧体磁钢"
                                    : m == MagnetMaterial::AlNiCo ? "磁钢材料：铝镍钴磁钢"
                                                                  : "磁钢材料：稀土钴磁钢";
  if (arc) return Cat(B(5), "磁钢形状：瓦形磁钢", B(5), "弧度角", Num(d_.arcAngle), B(5), material);
  return Cat(B(5), "磁钢形状：环形磁钢", B(5), material);
}

void DesignEngine::WriteSlotSection() {
  const auto& d = d_;
  auto line = [&](std::string text) { ChannelLine(kSheetChannel, std::move(text)); };
  switch (ShownSlotShape()) {
    case SlotShape::Pear:
      line("");
      line(Banner("转子梨形槽"));
      line("");
      line(Cat(B(5), "W20=", Num(d.W20), B(5), "W21=", Num(d.W21), B(5), "r23=", Num(d.r23)));
      line(Cat(B(5), "d20=", Num(d.d20), B(5), "d24=", Num(d.d24)));
      break;
    case SlotShape::FlatBottom:
      line("");
      line(Banner("转子平底槽"));
      line("");
      line(Cat(B(5), "W20=", Num(d.W20), B(5), "W21=", Num(d.W21), B(5), "W23=", Num(d.W23)));
      line(Cat(B(5), "d20=", Num(d.d20), B(5), "d21=", Num(d.d21), B(5), "d24=", Num(d.d24)));
      break;
    case SlotShape::Circular:
      line("");
      line(Banner("转子圆形槽"));
      line("");
      line(Cat(B(5), "W20=", Num(d.W20), B(5), "d20=", Num(d.d20), B(5), "r21=", Num(d.r21)));
      break;
    case SlotShape::None:
      break;
  }
}

void DesignEngine::WriteSheetResults() {
  const auto& d = d_;
  auto line = [&](std::string text) { ChannelLine(kSheetChannel, std::move(text)); };
  line("");
  line(Banner("设计结果"));
  line("");
  line(Cat(B(9), "磁钢工作点：每极磁通量为", B(1), Fmt(d.phiM, "0.00"), B(1), FluxUnit()));
  line("");
  line(Cat(B(5), "导线直径", B(1), Fmt(d.Dm, "0.00"), B(1), "mm", B(5), "每线圈匝数", B(1), Fmt(d.Ws, "00"), B(1), "匝", B(5), "槽满率", Fmt(d.slotFill, "0.00"), B(1), "％"));
  line(Cat(B(5), "绕组工作时估算电阻", Num(d.Rhot), B(5), "绕组重量", B(1), Fmt(1000.0 * d.Gcu, "0.00"), B(1), "(g)"));
  line("");
  line(Banner("性能总表"));
  line("");
  line(Cat(B(5), "换向性能："));
  line(Cat(B(10), "换向元件合成电势(一般应小于1.5V)", B(1), Fmt(d.eCom, "0.00"), B(1), "V", B(4), "换向区宽度", Fmt(d.bkr, "0.00"), B(1), "cm"));
  line(Cat(B(10), "换向检查(一般应小于0.8)：", B(1), Fmt(d.bkrRatio, "0.00"), B(1), "（要减小此值可增大换向器外径）"));
  line("");
  line(Cat(B(5), "空载性能："));
  line(Cat(B(10), "空载电流", B(1), Fmt(d.I0, "0.00000"), B(1), "A", B(3), B(10), "空载转速", B(1), Fmt(d.n0, "0.0"), B(1), "r/min"));
  line("");
  line(Cat(B(5), "起动性能："));
  line(Cat(B(10), "起动电流", B(1), Fmt(d.Ist, "0.00000"), B(1), "A", B(3), B(10), "起动电流倍数", B(1), Fmt(d.IstRatio, "0.00000"), B(1), "倍"));
  line(Cat(B(10), "起动转矩", B(1), Fmt(d.Tst, "0.00000"), B(1), "g.cm", B(3), B(10), "起动转矩倍数", B(1), Fmt(d.TstRatio, "0.00000"), B(1), "倍"));
  line("");
  line(Cat(B(5), "额定性能："));
  line(Cat(B(10), "转矩", B(1), Fmt(d.T2, "0.00000"), B(1), "g.cm", B(3), B(10), "电流", B(1), Fmt(d.I, "0.00000"), B(1), "A", B(3), B(10), "转速", B(1), Fmt(d.n, "0.0"), B(1), "r/min"));
  line(Cat(B(10), "输出功率", B(1), Fmt(d.P2, "0.00000"), B(1), "W", B(3), B(10), "输入功率", B(1), Fmt(d.P1, "0.00000"), B(1), "W", B(3), B(10), "效率", B(1), Fmt(100.0 * d.eta, "0.000"), B(1), "％"));
  line(Cat(B(10), "电流密度", Fmt(d.J, "0.00"), "A/mm^2", B(10), "线负荷", Fmt(d.Aload, "0.00"), "A/cm", B(10), "热负荷", Fmt(d.AJ, "0.00"), "A/cm＊A/mm^2"));
  line("");
  if (Consistent()) WriteModelBlock();
}

// The consistent sheet's own block: the one machine constant pair, the flux densities of the circuit
// at the working point and the rated point's power balance term by term.
void DesignEngine::WriteModelBlock() {
  const auto& d = d_;
  auto line = [&](std::string text) { ChannelLine(kSheetChannel, std::move(text)); };
  line(Cat(B(5), "机电常数："));
  line(Cat(B(10), "转矩常数kT", B(1), Fmt(d.kT, "0.00000"), B(1), "g.cm/A", B(3), B(10), "反电势常数kE", B(1), Fmt(d.kE, "0.0000000"), B(1), "V/(r/min)"));
  line("");
  line(Cat(B(5), "磁路磁密："));
  line(Cat(B(10), "气隙Bδ", B(1), Fmt(d.Bdelta, "0"), B(1), "Gs", B(5), "电枢齿Bt2", B(1), Fmt(d.Bt2, "0"), B(1), "Gs", B(5), "电枢轭Bj2", B(1), Fmt(d.Bj2, "0"), B(1), "Gs", B(5), "机壳Bj1", B(1), Fmt(d.Bj1, "0"), B(1), "Gs"));
  line("");
  line(Cat(B(5), "额定点功率平衡  P1 = P2 + Pcu + Pb + P0n："));
  line(Cat(B(10), "输入功率P1", B(1), Fmt(d.P1, "0.00000"), B(1), "W"));
  line(Cat(B(10), "输出功率P2", B(1), Fmt(d.P2, "0.00000"), B(1), "W"));
  line(Cat(B(10), "铜耗Pcu", B(1), Fmt(d.Pcu, "0.00000"), B(1), "W"));
  line(Cat(B(10), "电刷损耗Pb", B(1), Fmt(d.Pb, "0.00000"), B(1), "W"));
  line(Cat(B(10), "空载损耗P0n", B(1), Fmt(d.P0n, "0.00000"), B(1), "W"));
  const double rest = static_cast<double>(d.P1) - d.P2 - d.Pcu - d.Pb - d.P0n;
  line(Cat(B(10), "差额P1－(P2＋Pcu＋Pb＋P0n)", B(1), Fmt(rest, "0.00000"), B(1), "W"));
  line("");
}

void DesignEngine::ShowDesignSheet() {
  SheetViewPort* view = ports_.sheetView;
  SheetFilePort* files = ports_.sheetFiles;
  if (view) view->SetSheetText("");
  if (!files) return;
  files->CloseAll();
  const auto sheet = files->ReadAll(kSheetFile);
  if (!sheet) return ReportUnreadable(kSheetFile);
  const auto points = files->ReadAll(kPointFile);
  if (!points) {
    if (view) view->SetSheetText(*sheet);  // the sheet alone, as far as it could be read
    return ReportUnreadable(kPointFile);
  }
  if (view) view->SetSheetText(*sheet + *points);
  files->CloseAll();
  // The chosen-torque blocks go back into a fresh point channel, so later blocks follow them.
  if (files->OpenForWrite(kPointChannel, kPointFile)) files->Write(kPointChannel, *points + "\r\n");
  if (view) {
    view->ClearSheetHasFile();
    view->MinimisePerformanceWindow();
    view->MaximiseMainWindow();
  }
}

void DesignEngine::ReportUnreadable(const std::string& file) {
  InputReport r;
  r.text = "无法打开临时文件" + file + "，设计计算单不能显示。";
  r.kind = InputReport::Kind::Plain;
  r.stops = true;
  Report(r);
}

}  // namespace tessavar
