#include "views/wavelet/WaveletModule.h"

#include <QPainter>
#include <memory>
#include <optional>

#include "analysis/WaveletCalculation.h"

#include "analysis/WaveletFunction.h"
#include "document/SoundDocument.h"
#include "platform/PictureWriter.h"
#include "platform/UserInterface.h"
#include "settings/ProfileSettings.h"
#include "settings/SettingDescriptor.h"
#include "views/common/CommandLineModules.h"
#include "views/common/ModuleWindows.h"
#include "views/wavelet/WaveletExport.h"
#include "views/wavelet/WaveletFrame.h"
#include "views/wavelet/WaveletView.h"
#include "views/wavelet/WaveletViewSettings.h"

namespace {

constexpr int kCmdWavelet = 32826;
constexpr int kCmdShowWavelet = 32836;
constexpr int kTitleWavelet = 183;
constexpr int kMsgNoResult = 61580;

// The transform of the document's selection with the profile's settings (and the method of
// --cwt-method), computed here on the calling thread; a result without a picture is told and
// ends the run as a failure.
std::optional<WaveletResult> Calculate(const ModuleContext& context) {
    CwtParameters parameters = context.doc.WaveletParameters();
    WaveletViewSettings::From(context.settings).ApplyTo(parameters);
    const std::vector<double>& samples = context.doc.SelectedSamples();
    const bool stretch = context.doc.HasSelectedStretch();
    WaveletResult result =
        CalculateWavelet(parameters, samples.data(), stretch ? samples.size() : 0, context.doc.SampleRate());
    if (!WaveletView::TellRefusal(context.ui, result)) return std::nullopt;
    if (!result.HasPicture()) {
        context.ui.ShowMessage(WaveletView::NoPictureText(result), MessageIcon::Exclamation);
        return std::nullopt;
    }
    return result;
}

std::pair<quint32, quint32> Selection(const ModuleContext& context, const ScriptRequest& request) {
    return request.selection.value_or(std::pair<quint32, quint32>(0, context.doc.SampleCount()));
}

// A wavelet text the wavelet refuses (or no wavelet's name) ends a script run with its message:
// no picture or table of another wavelet goes out under its name.
bool WaveletAccepted(const ModuleContext& context) {
    const WaveletError refused = check_wavelet_spec(context.settings.IniWaveletWavelet.toStdString());
    if (refused.code == WaveletError::none) return true;
    context.ui.ShowMessage(SoundDocument::WaveletRefusalText(refused).trimmed(), MessageIcon::Exclamation);
    return false;
}

bool Render(const ModuleContext& context, const ScriptRequest& request) {
    if (!WaveletAccepted(context)) return false;
    const auto [first, last] = Selection(context, request);
    if (!context.doc.OnSelectionChanged(first, last)) return false;
    const std::optional<WaveletResult> result = Calculate(context);
    if (!result) return false;
    return WritePicture(
        request.outFile, request.size, WaveletView::PictureName(),
        [&](QPainter& painter, const QRect& rect) { WaveletView::Paint(painter, rect, *result); });
}

std::optional<QString> Export(const ModuleContext& context, const ScriptRequest&) {
    if (!WaveletAccepted(context)) return std::nullopt;
    const std::optional<WaveletResult> result = Calculate(context);
    if (!result) return std::nullopt;
    const QString text = WaveletExportText(*result);
    if (text.isEmpty()) {
        context.ui.Message(kMsgNoResult, MessageIcon::Exclamation);
        return std::nullopt;
    }
    return text;
}

}  // namespace

void RegisterWaveletModule() {
    ModuleWindows::Registration window{};
    window.module = Module::Wavelet;
    window.toggleCommand = kCmdWavelet;
    window.showCommand = kCmdShowWavelet;
    window.titleString = kTitleWavelet;
    window.slot = kSlotWavelet;
    window.create = [](const ModuleContext& context) -> std::unique_ptr<ModuleFrame> {
        return std::make_unique<WaveletFrame>(context.settings, context.doc);
    };
    window.menuOrder = 80;
    window.toolBarOrder = 60;
    window.kidsBarOrder = 0;
    window.icon = QStringLiteral("wavelet");
    window.openOrder = 8;
    window.openFlag = "IniFensterWavelet";
    window.settings = {
        {kPlaceWindowFlags + 7, {{"Fenster", "IniFensterWavelet", &ProfileSettings::IniFensterWavelet}}},
        {kPlaceModuleSettings + 7, WaveletViewSettings::Keys()}};
    ModuleWindows::Register(std::move(window));

    CommandLineModule wavelet;
    wavelet.name = QStringLiteral("wavelet");
    wavelet.defaultSize = QSize(800, 500);
    wavelet.render = Render;
    wavelet.exportText = Export;
    CommandLineModules::Register(std::move(wavelet));

    // The window always uses the table method; scripts may compare it with the direct one.
    CommandLineOption method;
    method.name = QStringLiteral("--cwt-method");
    method.values = {QStringLiteral("table"), QStringLiteral("direct")};
    method.apply = [](const ModuleContext& context, const QString& value) {
        CwtParameters parameters = context.doc.WaveletParameters();
        parameters.method = value == QStringLiteral("direct") ? 1 : 0;
        context.doc.SetWaveletParameters(parameters);
    };
    CommandLineModules::RegisterOption(std::move(method));
}
