#include "app/SeriesExport.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <limits>
#include <mutex>

#include "analysis/LyapunovKantz.h"
#include "analysis/PlateauFit.h"
#include "app/SelectionArgument.h"
#include "document/IModuleFrame.h"
#include "document/TimeSeriesText.h"
#include "platform/ProgramFolder.h"
#include "platform/StringTable.h"
#include "settings/ProfileSettings.h"
#include "settings/ProfileStore.h"
#include "views/nonlinear/AnalysisTables.h"

namespace {

constexpr int kAskIterMaxLyap = 61447, kAskIterSpectrum = 61448;
constexpr int kSeriesBits = 16;  // the document holds a time series as 16-bit samples

// The export names this path takes, and the calculation of each (none: the profile's).
struct ExportName {
    const char* name;
    std::optional<AnalysisMode> mode;
};
const ExportName kExports[] = {{"maxlyap", AnalysisMode::LargestExponent},
                               {"lyapspec", AnalysisMode::Spectrum},
                               {"corrdim", AnalysisMode::CorrelationDimension},
                               {"analysis", std::nullopt}};

// The analysis keys join the profile's key table once, as the analysis module registers them in
// the whole program; this path knows no other module's keys.
void KnowAnalysisKeys() {
    static std::once_flag once;
    std::call_once(once, [] {
        ProfileSettings::AddKeys(static_cast<int>(Module::Analysis), AnalysisSettings::ProfileTables());
    });
}

bool IsAnalysisKey(const QString& name) {
    const auto& keys = AnalysisSettings::Keys();
    return std::any_of(keys.begin(), keys.end(),
                       [&](const SettingDescriptor& key) { return name == QLatin1String(key.key); });
}

}  // namespace

std::optional<SeriesExport> SeriesExport::FromArguments(const QStringList& args) {
    KnowAnalysisKeys();
    SeriesExport run;
    bool named = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QStringLiteral("--export") && hasValue && !named) {
            const QString name = args[++i];
            const auto found =
                std::find_if(std::begin(kExports), std::end(kExports),
                             [&](const ExportName& e) { return name == QLatin1String(e.name); });
            if (found == std::end(kExports)) return std::nullopt;
            run.m_mode = found->mode;
            named = true;
        } else if (a == QStringLiteral("--open") && hasValue && run.m_file.isEmpty()) {
            run.m_file = args[++i];
        } else if (a == QStringLiteral("--select") && hasValue) {
            run.m_selection = SelectionArgument(args[++i]);
            if (!run.m_selection) return std::nullopt;
        } else if (a == QStringLiteral("--set") && hasValue) {
            const QString pair = args[++i];
            const qsizetype eq = pair.indexOf(u'=');
            if (eq <= 0 || !IsAnalysisKey(pair.left(eq))) return std::nullopt;
            const ProfileSettings::SettingKey* key = ProfileSettings::FindKey(pair.left(eq));
            if (!key || !ProfileSettings::TakesText(*key, pair.mid(eq + 1))) return std::nullopt;
            run.m_settings.emplace_back(pair.left(eq), pair.mid(eq + 1));
        } else if (a == QStringLiteral("--channel") && hasValue &&
                   (args[i + 1] == QStringLiteral("left") || args[i + 1] == QStringLiteral("right"))) {
            ++i;  // a series has one channel
        } else if (!a.startsWith(u'-') && run.m_file.isEmpty() && TimeSeriesText::IsSeriesFileName(a)) {
            run.m_file = a;
        } else {
            return std::nullopt;  // a profile, a picture size, an option of another module, ...
        }
    }
    if (!named || !TimeSeriesText::IsSeriesFileName(run.m_file) || !QFileInfo(run.m_file).isFile())
        return std::nullopt;
    return run;
}

std::optional<SeriesExport::Output> SeriesExport::Run() const {
    // The Standard profile with the overrides, and its language, as the whole program loads them.
    const QString profile = ProgramFolder() + ProfileStore::ProfileFile(ProfileKind::Standard, QString());
    if (!QFileInfo(profile).isFile()) return std::nullopt;
    ProfileSettings settings;
    ProfileStore::Read(profile, settings);
    for (const auto& [key, value] : m_settings)
        if (!settings.SetSettingText(key, value)) return std::nullopt;
    Language language = Language::English;
    if (!LanguageFromCode(settings.IniAllgemeinLanguage, &language))
        language = QLocale::system().language() == QLocale::German ? Language::German : Language::English;
    SetCurrentLanguage(language);

    // The series as the program's 16-bit samples; words among the numbers get a message.
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    std::size_t notNumbers = 0;
    const std::vector<double> samples =
        TimeSeriesText::Scale(TimeSeriesText::Parse(file.readAll(), &notNumbers));
    // A series longer than a wave file can hold is refused by the whole program.
    if (samples.empty() || notNumbers > 0 || samples.size() > std::numeric_limits<std::int32_t>::max() / 2)
        return std::nullopt;

    // The selection as the document takes it, with the same line when its start moves.
    const auto count = static_cast<quint32>(samples.size());
    auto [first, last] = m_selection.value_or(std::pair<quint32, quint32>(0, count));
    if (last > count) return std::nullopt;
    Output output;
    if (const QString note = SelectionStartNote(first, kSeriesBits); !note.isEmpty())
        output.standardError += note.toLocal8Bit() + '\n';
    first = SelectionStartFor(first, kSeriesBits);
    const std::size_t selected = last - first;
    if (selected < static_cast<std::size_t>(AnalysisSettings::kFewestPoints)) return std::nullopt;

    AnalysisSettings params = AnalysisSettings::From(settings);
    const AnalysisMode mode = m_mode.value_or(params.mode);
    params.mode = mode;
    if (params.FirstShortfall(mode)) return std::nullopt;
    // Many iterations are asked about; a script is never asked, so they stay.
    if (mode == AnalysisMode::Spectrum && params.iterLya > 1000)
        output.standardError += Str(kAskIterSpectrum, params.iterLya).toLocal8Bit() + '\n';
    if (mode == AnalysisMode::LargestExponent && params.iterLyaMax > 50)
        output.standardError += Str(kAskIterMaxLyap, params.iterLyaMax).toLocal8Bit() + '\n';

    LyapunovKantz engine;
    LyapunovKantz::Hooks hooks;
    bool message = false;
    hooks.message = [&message](int) { message = true; };
    engine.SetHooks(hooks);
    const std::size_t n = params.Prepare(engine, mode, selected);
    const double* data = samples.data() + first;
    QString table;
    if (mode == AnalysisMode::Spectrum) {
        if (const auto r = engine.CalcLyapSpectrum(data, params.SpectrumIterations(), n))
            table = LyapSpectrumTable(*r);
    } else if (mode == AnalysisMode::LargestExponent) {
        if (const auto r = engine.Calc_Max_Lyap_Exponent(data, n)) table = MaxLyapTable(*r);
    } else if (const auto r = engine.CalcCorrDim(data, n)) {
        const std::vector<double> plateaus =
            CorrDimPlateaus(*r, settings.IniAnalyseFitFromKorr, settings.IniAnalyseFitToKorr);
        table = CorrDimTable(*r, plateaus.empty() ? nullptr : &plateaus);
    }
    // Without a table the whole program says what went wrong.
    if (table.isEmpty() || message || engine.Aborted()) return std::nullopt;
    output.standardOutput = table.toUtf8();
    return output;
}
