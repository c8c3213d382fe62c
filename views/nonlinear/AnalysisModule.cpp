#include "views/nonlinear/AnalysisModule.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "analysis/PlateauFit.h"
#include "document/SoundDocument.h"
#include "platform/PictureWriter.h"
#include "platform/StringTable.h"
#include "platform/UserInterface.h"
#include "settings/ProfileSettings.h"
#include "settings/SettingDescriptor.h"
#include "views/common/CommandLineModules.h"
#include "views/common/ModuleWindows.h"
#include "views/nonlinear/AnalysisFrame.h"
#include "views/nonlinear/AnalysisSettings.h"
#include "views/nonlinear/AnalysisTables.h"
#include "views/nonlinear/AnalysisView.h"
#include "views/nonlinear/LyapunovPlots.h"

namespace {

constexpr int kCmdAnalysis = 32814;
constexpr int kCmdShowAnalysis = 32824;
constexpr int kTitleAnalysis = 136;
constexpr int kTextTooShort = 61529;

std::pair<quint32, quint32> Selection(const ModuleContext& context, const ScriptRequest& request) {
    return request.selection.value_or(std::pair<quint32, quint32>(0, context.doc.SampleCount()));
}

// An analysis view that is never shown, laid out at the picture's size, which has run the
// calculation of `mode` (without one: the profile's) on the selection exactly as its Calculate
// button runs it.
std::unique_ptr<AnalysisView> Calculated(const ModuleContext& context, const ScriptRequest& request,
                                         std::optional<AnalysisMode> mode) {
    const auto [first, last] = Selection(context, request);
    if (!context.doc.OnSelectionChanged(first, last)) return nullptr;
    if (context.doc.SelectedSamples().size() < 50) {
        context.ui.Message(kTextTooShort, MessageIcon::Exclamation);
        return nullptr;
    }
    auto view = std::make_unique<AnalysisView>(context.doc, context.settings);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(request.size);
    view->OnInitialUpdate();
    if (mode) view->OnMode(*mode);
    view->CalculateNow();
    if (!view->HasResult(view->Mode())) return nullptr;
    // The plateau range the profile gives as radii, as two clicks in the diagram.
    const double from = context.settings.IniAnalyseFitFromKorr, to = context.settings.IniAnalyseFitToKorr;
    if (view->Mode() == AnalysisMode::CorrelationDimension && from > 0.0 && to > from) {
        const QRect rect(QPoint(0, 0), request.size);
        view->OnFitClick(QPoint(static_cast<int>(std::floor(LyapunovPlots::CorrDimX(rect, from))), 1));
        view->OnFitClick(QPoint(static_cast<int>(std::ceil(LyapunovPlots::CorrDimX(rect, to))), 1));
    }
    return view;
}

bool Render(const ModuleContext& context, const ScriptRequest& request) {
    const std::unique_ptr<AnalysisView> view = Calculated(context, request, std::nullopt);
    if (!view) return false;
    return WritePicture(request.outFile, request.size, AnalysisView::PictureName(),
                        [&](QPainter& painter, const QRect& rect) { view->OnDraw(painter, rect); });
}

std::optional<QString> ExportMaxLyap(const ModuleContext& context, const ScriptRequest& request) {
    const auto view = Calculated(context, request, AnalysisMode::LargestExponent);
    if (!view) return std::nullopt;
    return MaxLyapTable(*view->MaxLyap());
}

std::optional<QString> ExportSpectrum(const ModuleContext& context, const ScriptRequest& request) {
    const auto view = Calculated(context, request, AnalysisMode::Spectrum);
    if (!view) return std::nullopt;
    return LyapSpectrumTable(*view->Spectrum());
}

std::optional<QString> ExportCorrDim(const ModuleContext& context, const ScriptRequest& request) {
    const auto view = Calculated(context, request, AnalysisMode::CorrelationDimension);
    if (!view) return std::nullopt;
    // The plateaus between the profile's two radii, whatever size a picture would have.
    const CorrDimResult& r = *view->CorrDim();
    const std::vector<double> plateaus =
        CorrDimPlateaus(r, context.settings.IniAnalyseFitFromKorr, context.settings.IniAnalyseFitToKorr);
    return CorrDimTable(r, plateaus.empty() ? nullptr : &plateaus);
}

// The table of the calculation the profile chooses (IniAnalyseWhatIs).
std::optional<QString> ExportChosen(const ModuleContext& context, const ScriptRequest& request) {
    switch (AnalysisSettings::Key("IniAnalyseWhatIs").Clamped(context.settings.IniAnalyseWhatIs)) {
        case LyapunovKantz::kSpectrum:
            return ExportSpectrum(context, request);
        case LyapunovKantz::kMaxLyap:
            return ExportMaxLyap(context, request);
        default:
            return ExportCorrDim(context, request);
    }
}

}  // namespace

void RegisterAnalysisModule() {
    ModuleWindows::Registration window{};
    window.module = Module::Analysis;
    window.toggleCommand = kCmdAnalysis;
    window.showCommand = kCmdShowAnalysis;
    window.titleString = kTitleAnalysis;
    window.slot = kSlotAnalysis;
    window.create = [](const ModuleContext& context) -> std::unique_ptr<ModuleFrame> {
        return std::make_unique<AnalysisFrame>(context.settings, context.doc);
    };
    window.menuOrder = 70;
    window.toolBarOrder = 80;
    window.kidsBarOrder = 0;
    window.icon = QStringLiteral("analysis");
    window.openOrder = 6;
    window.openFlag = "IniFensterAnalyse";
    window.settings = AnalysisSettings::ProfileTables();
    ModuleWindows::Register(std::move(window));

    CommandLineModule analysis;
    analysis.name = QStringLiteral("analysis");
    analysis.module = Module::Analysis;
    analysis.defaultSize = QSize(900, 600);
    analysis.render = Render;
    analysis.exportText = ExportChosen;
    CommandLineModules::Register(std::move(analysis));

    const std::pair<const char*,
                    std::function<std::optional<QString>(const ModuleContext&, const ScriptRequest&)>>
        tables[] = {{"maxlyap", ExportMaxLyap}, {"lyapspec", ExportSpectrum}, {"corrdim", ExportCorrDim}};
    for (const auto& [name, exporter] : tables) {
        CommandLineModule entry;
        entry.name = QString::fromLatin1(name);
        entry.module = Module::Analysis;
        entry.defaultSize = QSize(900, 600);
        entry.exportText = exporter;
        CommandLineModules::Register(std::move(entry));
    }
}
