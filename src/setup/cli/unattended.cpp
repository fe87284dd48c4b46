/*
 * Runs setup without a window from its command-line arguments. The run parses a mode and options
 * into a Request and turns it into ChoiceFlags with the choice page's own rules. It then checks
 * the flags, the folder and the environment, and drives the same Wizard through an UnattendedView
 * by pressing Next until the finish page is left. ConsoleSink prints every message and remembers
 * reported failures. After the walk, the run waits for the processes the pages started and turns
 * the walk, the failures and the removal result into the exit code.
 */
#include "setup/cli/unattended.h"

#include "platform/paths.h"
#include "setup/cli/UnattendedView.h"
#include "setup/installation/installation_folder.h"
#include "setup/installation/installer_runner.h"
#include "setup/machine_settings/product_key.h"
#include "setup/wizard/ComponentChoice.h"
#include "setup/wizard/folder_choice.h"
#include "setup/wizard/work_pages.h"

#include <QCoreApplication>

#include <array>
#include <optional>
#include <ostream>
#include <string>

namespace pendra::setup::cli {

namespace {

const char* const kHelp =
    "Aufruf: setup                      öffnet den Installationsassistenten\n"
    "        setup --unattended complete [--dir ORDNER]\n"
    "        setup --unattended custom --components pendra,datev,online [--dir ORDNER]\n"
    "        setup --unattended uninstall [--components pendra,datev,online]\n"
    "        setup --help\n"
    "\n"
    "Ohne Fenster geht der Assistent dieselben Schritte wie im Fenster:\n"
    "  complete   installiert jede Komponente, die noch fehlt\n"
    "  custom     installiert die genannten Komponenten (pendra = die Anwendung,\n"
    "             datev = DATEV-Schnittstelle, online = Online-Banking)\n"
    "  uninstall  entfernt die genannten Komponenten, ohne --components alle\n"
    "             vorhandenen; mit pendra wird alles entfernt\n"
    "  --dir      Installationsordner der Anwendung (Vorgabe: ProgramFilesDir%1Pendra%1)\n"
    "\n"
    "Jede Zeile und jede Meldung wird auf einer eigenen Zeile ausgegeben; Fehler auch auf\n"
    "der Fehlerausgabe. Es wird nichts gefragt.\n"
    "Rückgabewerte: 0 fertig, 1 ein Fehler wurde gemeldet, 2 falscher Aufruf,\n"
    "3 nichts zu tun oder eine Prüfung hat den Lauf beendet.\n";

// The help with the default folder in the system's spelling.
std::string helpText() {
    // Every %1 is replaced by the separator, so on Windows the default reads
    // "ProgramFilesDir\Pendra\".
    return QString::fromUtf8(kHelp).arg(platform::folderSeparator()).toStdString();
}

using Ticks = std::array<bool, 3>;

// `components` stays empty unless --components was given, and `dir` stays empty unless --dir was
// given.
struct Request {
    ComponentChoice::Option option = ComponentChoice::Complete;
    std::optional<Ticks> components;
    QString dir;
};

// Each comma-separated word must name a component, whatever its case or surrounding spaces. An
// empty word, as in "pendra,,datev" or a trailing comma, rejects the whole list; a repeated name
// only sets the same tick again.
std::optional<Ticks> parseComponents(const QString& list) {
    Ticks ticks{};
    for (const QString& word : list.split(u',')) {
        const QString name = word.trimmed().toLower();
        if (name == QLatin1String("pendra")) {
            ticks[ComponentChoice::MainApplication] = true;
        } else if (name == QLatin1String("datev")) {
            ticks[ComponentChoice::DatevInterface] = true;
        } else if (name == QLatin1String("online")) {
            ticks[ComponentChoice::OnlineBanking] = true;
        } else {
            return std::nullopt;
        }
    }
    return ticks;
}

// The mode word must match exactly, case included, unlike the component names.
std::optional<ComponentChoice::Option> parseOption(const QString& word) {
    if (word == QLatin1String("complete")) {
        return ComponentChoice::Complete;
    }
    if (word == QLatin1String("custom")) {
        return ComponentChoice::Custom;
    }
    if (word == QLatin1String("uninstall")) {
        return ComponentChoice::Uninstall;
    }
    return std::nullopt;
}

// The options after the mode word; false on anything it does not know.
bool parseOptions(const QStringList& words, Request& request) {
    // Options come in name/value pairs; with an odd count the last name has no value and the call
    // fails. A repeated option overwrites the earlier value.
    for (qsizetype i = 0; i < words.size(); i += 2) {
        if (i + 1 >= words.size()) {
            return false;
        }
        if (words[i] == QLatin1String("--components")) {
            request.components = parseComponents(words[i + 1]);
            if (!request.components) {
                return false;
            }
        } else if (words[i] == QLatin1String("--dir") && !words[i + 1].isEmpty()) {
            // Checked with the folder page's rules once the run has a message seam.
            const QString dir = platform::nativePath(words[i + 1]);
            // A trailing separator is added only if missing, so "C:\Pendra" becomes "C:\Pendra\"
            // and "C:\Pendra\" stays as it is.
            request.dir =
                dir.endsWith(platform::folderSeparator()) ? dir : dir + platform::folderSeparator();
        } else {
            // Reached for an unknown option name, and also for --dir with an empty value.
            return false;
        }
    }
    const bool custom = request.option == ComponentChoice::Custom;
    const bool uninstall = request.option == ComponentChoice::Uninstall;
    // Custom requires --components and complete forbids it, while uninstall may have it or not.
    // Uninstall never takes --dir. For example, "complete --components datev" gives custom false
    // and has_value true, so it is rejected.
    return (custom == request.components.has_value() || uninstall) &&
           !(uninstall && !request.dir.isEmpty());
}

std::optional<Request> parse(const QStringList& arguments) {
    // The first argument must be --unattended and a mode word must follow it; everything after the
    // mode goes to parseOptions.
    if (arguments.size() < 2 || arguments[0] != QLatin1String("--unattended")) {
        return std::nullopt;
    }
    Request request;
    const auto option = parseOption(arguments[1]);
    if (!option) {
        return std::nullopt;
    }
    request.option = *option;
    if (!parseOptions(arguments.mid(2), request)) {
        return std::nullopt;
    }
    return request;
}

// Messages of a run without a window: each on its own line, exactly its text; failures go to
// standard error as well and are remembered. No question is asked: the only one, whether to
// cancel, is answered No.
class ConsoleSink : public ui::MessageSink {
public:
    explicit ConsoleSink(const Console& console) : console_(console) {}
    ui::Answer ask(const ui::Message& message) override {
        console_.out << message.text.toStdString() << '\n' << std::flush;
        // Only the caption "Fehler" marks a failure, which is then also written to standard error.
        if (message.caption == QLatin1String("Fehler")) {
            console_.err << message.text.toStdString() << '\n' << std::flush;
            failed_ = true;
        }
        // A Yes/No question is answered No; any other message gets Ok.
        return message.buttons == ui::Buttons::YesNo ? ui::Answer::No : ui::Answer::Ok;
    }
    bool failed() const { return failed_; }

private:
    const Console& console_;
    bool failed_ = false;
};

// The choice page's rules, applied to what the command line asked for.
ChoiceFlags chosen(SetupContext& context, const Request& request) {
    // The mode is chosen first. The ticks are set after it, and only when --components was given;
    // otherwise the flags are whatever the chosen mode set.
    ComponentChoice choice(context);
    if (request.option == ComponentChoice::Uninstall) {
        choice.chooseUninstall();
    } else if (request.option == ComponentChoice::Custom) {
        choice.chooseCustom();
    } else {
        choice.chooseComplete();
    }
    if (request.components) {
        for (const auto item : {ComponentChoice::MainApplication, ComponentChoice::DatevInterface,
                                ComponentChoice::OnlineBanking}) {
            choice.setTick(item, (*request.components)[item]);
        }
    }
    return choice.flags();
}

enum class Walk { Finished, Stuck, Stopped };

// Presses "Weiter >>" as a user would until the finish page is left. A press that shows no
// page (a copy that failed) is repeated once, as a user would try again.
Walk walk(Wizard& wizard, UnattendedView& view) {
    // The loop ends when the view's finish() is called; a page that leaves Next off ends the walk
    // as Stopped.
    while (!view.finished()) {
        if (!view.nextEnabled()) {
            return Walk::Stopped;
        }
        const int shown = view.pagesShown();
        wizard.next();
        // For example, if a press leaves pagesShown at 4, Next is pressed once more; if it is
        // still 4, the walk is Stuck.
        if (!view.finished() && view.pagesShown() == shown) {
            wizard.next();
            if (view.pagesShown() == shown) {
                return Walk::Stuck;
            }
        }
    }
    return Walk::Finished;
}

int outcome(Walk walked, const ChoiceFlags& flags, const ConsoleSink& messages,
            const UnattendedView& view) {
    // Being stuck without the main application chosen or installed counts as a stop, not a
    // failure.
    if (walked == Walk::Stuck && !flags.mainApplication && !mainApplicationInstalled()) {
        return Stopped;  // a component needs the main application first; the message said so
    }
    // Any other unfinished walk, a reported error or a failed removal makes the run Failed.
    if (walked != Walk::Finished || messages.failed() || view.removalFailed()) {
        return Failed;
    }
    return Completed;
}

// Why the run stops before it writes anything: an environment someone else may change, or
// for an installation its folder.
std::optional<QString> refusedRun(const ChoiceFlags& flags, const QString& folder) {
    // The environment is checked for every mode; the folder is checked only when the main
    // application is being installed.
    if (auto refused = refusedEnvironment()) {
        return refused;
    }
    return flags.mainApplication && !flags.uninstall ? refusedInstallationFolder(folder)
                                                     : std::nullopt;
}

}  // namespace

int run(const QStringList& arguments, const Console& console) {
    // --help counts only when it is the sole argument; alongside others it fails parsing as a
    // wrong call.
    if (arguments == QStringList{QStringLiteral("--help")}) {
        console.out << helpText();
        return Completed;
    }
    const std::optional<Request> request = parse(arguments);
    if (!request) {
        console.err << "Falscher Aufruf.\n\n" << helpText();
        return Usage;
    }
    ConsoleSink messages(console);
    // The source folder is the folder of the running program.
    SetupContext context{
        messages,
        sourceDirectoryOf(platform::nativePath(QCoreApplication::applicationFilePath())),
        {}};
    const ChoiceFlags flags = chosen(context, *request);
    // Nothing chosen, for example an uninstall with nothing present, ends the run before any page.
    if (!flags.mainApplication && !flags.datev && !flags.online) {
        messages.show(flags.uninstall ? QStringLiteral("Es ist nichts zu deinstallieren.")
                                      : QStringLiteral("Es ist nichts zu installieren."));
        return Stopped;
    }
    // The proposal is used only without --dir; an empty folder matters only when the main
    // application is being installed.
    const QString folder = request->dir.isEmpty() ? proposedInstallationFolder() : request->dir;
    if (flags.mainApplication && !flags.uninstall && folder.isEmpty()) {
        messages.show(
            QStringLiteral("Der Installationsordner ist unbekannt. Bitte mit --dir "
                           "angeben."));
        return Stopped;
    }
    if (const auto refused = refusedRun(flags, folder)) {
        // The caption "Fehler" makes ConsoleSink also write the text to standard error.
        messages.show(*refused, QStringLiteral("Fehler"), ui::Icon::Critical);
        return Stopped;
    }
    UnattendedView view(context, flags, folder, console.out);
    Wizard wizard(context, view);
    // The Choice page is shown here directly, and walk then presses Next from it.
    view.showPage(Page::Choice);
    const Walk walked = walk(wizard, view);
    // Waiting happens even after an early stop, so the exit code comes only after the started
    // processes end.
    view.waitForStarted();
    return outcome(walked, flags, messages, view);
}

}  // namespace pendra::setup::cli
