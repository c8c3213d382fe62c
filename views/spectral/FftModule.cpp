#include "views/spectral/FftModule.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "analysis/MusicalNote.h"
#include "analysis/SpectrumPeakList.h"
#include "analysis/SpectrumScale.h"
#include "document/SoundDocument.h"
#include "platform/PictureWriter.h"
#include "platform/StringTable.h"
#include "platform/UserInterface.h"
#include "settings/ProfileSettings.h"
#include "settings/SettingDescriptor.h"
#include "views/common/CommandLineModules.h"
#include "views/common/ModuleWindows.h"
#include "views/spectral/FftExport.h"
#include "views/spectral/FftFrame.h"
#include "views/spectral/FftView.h"
#include "views/spectral/FftViewSettings.h"

namespace {

constexpr int kCmdFft = 32794;
constexpr int kCmdShowFft = 32827;
constexpr int kTitleFft = 130;
constexpr int kHeaderPeaks = 63702;
constexpr int kMsgTooShort = 62101;

// The selection the command line asked for, or the whole sound.
std::pair<quint32, quint32> Selection(const ModuleContext& context, const ScriptRequest& request) {
    return request.selection.value_or(std::pair<quint32, quint32>(0, context.doc.SampleCount()));
}

// False (the user was told) when the selection gives no spectrum.
bool HasSpectrum(const ModuleContext& context, const ScriptRequest& request) {
    if (FftExportPoints(context.doc) != 0) return true;
    const auto [first, last] = Selection(context, request);
    context.ui.Message(kMsgTooShort, MessageIcon::Exclamation, first, last);
    return false;
}

// The view laid out at the picture's size, never on screen, with the settings of the profile.
std::unique_ptr<FftView> OffscreenView(const ModuleContext& context, const QSize& size) {
    auto view = std::make_unique<FftView>(context.doc, context.settings);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(size);
    view->OnInitialUpdate();
    return view;
}

bool Render(const ModuleContext& context, const ScriptRequest& request) {
    const auto [first, last] = Selection(context, request);
    if (!context.doc.OnSelectionChanged(first, last)) return false;
    const std::unique_ptr<FftView> view = OffscreenView(context, request.size);
    return WritePicture(request.outFile, request.size, FftView::PictureName(),
                        [&](QPainter& painter, const QRect& rect) { view->OnDraw(painter, rect); });
}

// The detected peaks of the selection's spectrum with their notes; the window's axis settings
// bound them (in Hz), the picture's size does not. Peaks are listed whether or not the window
// shows its markers (the kids profile, or "delay", turns them off).
std::optional<QString> ExportPeaks(const ModuleContext& context, const ScriptRequest& request) {
    if (!HasSpectrum(context, request)) return std::nullopt;
    const SoundDocument& doc = context.doc;
    const SpectrumPeakList list =
        ListSpectrumPeaks(doc.Spectrum(), doc.SelectedSamples().size(), doc.SampleRate(), doc.BitsPerSample(),
                          FftViewSettings::From(context.settings).Peaks());
    if (list.state != SpectrumPeakList::State::Done) {
        // A table of headings alone would pass for a result.
        context.ui.Message(StringId::SpectrumSelectionSamplesHas, MessageIcon::Exclamation,
                           static_cast<qulonglong>(doc.SelectedSamples().size()));
        return std::nullopt;
    }
    QString text = Str(kHeaderPeaks);
    for (const SpectrumPeakRow& peak : list.peaks) {
        const MusicalNote note = NearestNote(peak.frequency);
        text += SpreadsheetNumber(peak.frequency);
        text += u'\t';
        text += SpreadsheetNumber(peak.levelDb);
        text += u'\t';
        text += QString::fromStdString(note.name);
        text += u'\t';
        text += SpreadsheetNumber(std::round(note.cents * 10.0) / 10.0 + 0.0);  // + 0.0: never "-0"
        text += QLatin1String("\r\n");
    }
    return text;
}

}  // namespace

void RegisterFftModule() {
    ModuleWindows::Registration window{};
    window.module = Module::Fft;
    window.toggleCommand = kCmdFft;
    window.showCommand = kCmdShowFft;
    window.titleString = kTitleFft;
    window.slot = kSlotFft;
    window.create = [](const ModuleContext& context) -> std::unique_ptr<ModuleFrame> {
        return std::make_unique<FftFrame>(context.settings, context.doc);
    };
    window.menuOrder = 20;
    window.toolBarOrder = 20;
    window.kidsBarOrder = 0;
    window.icon = QStringLiteral("fft");
    window.openOrder = 3;
    window.openFlag = "IniFensterFFT";
    window.settings = {
        {kPlaceWindowFlags + 1, {{"Fenster", "IniFensterFFT", &ProfileSettings::IniFensterFFT}}},
        {kPlaceModuleSettings + 2, FftViewSettings::Keys()}};
    ModuleWindows::Register(std::move(window));

    CommandLineModule fft;
    fft.name = QStringLiteral("fft");
    fft.module = Module::Fft;  // the document computes the spectrum as for an open window
    fft.defaultSize = QSize(1000, 600);
    fft.render = Render;
    fft.exportText = [](const ModuleContext& context,
                        const ScriptRequest& request) -> std::optional<QString> {
        if (!HasSpectrum(context, request)) return std::nullopt;
        return FftExportText(context.doc);
    };
    CommandLineModules::Register(std::move(fft));

    CommandLineModule peaks;
    peaks.name = QStringLiteral("fftpeaks");
    peaks.module = Module::Fft;
    peaks.exportText = ExportPeaks;
    CommandLineModules::Register(std::move(peaks));
}
