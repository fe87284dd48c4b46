/*
 * Drives the setup's page sequence. Each press of "Weiter >>" calls next, which dispatches on the
 * current step to a handler that picks the following page from the flags stored when the choice
 * page was left. Every later handler reads flags_, so leaveChoice has to have run first. A
 * component page is only reached through tryPage, which first copies that component's installer
 * into the run's private folder. The uninstall page leaves the step at Online, so its next press
 * lands on the finish page, as after online banking.
 */
#include "setup/wizard/Wizard.h"

#include "setup/installation/installation_folder.h"
#include "setup/machine_settings/odbc_data_source.h"

namespace pendra::setup {

void Wizard::next() {
    switch (step_) {
        case Step::Choice:
            leaveChoice();
            return;
        case Step::Folder:
            afterFolder();
            return;
        case Step::MainInstallation:
            afterMainInstallation();
            return;
        case Step::Datev:
            afterDatev();
            return;
        case Step::Online:
            // Online is also the step the uninstall page sets, so both the component page and the
            // uninstall page end here.
            show(Page::Finish, Step::Finish);
            return;
        case Step::Finish:
            view_.finish();
            return;
    }
}

void Wizard::leaveChoice() {
    // Nothing is written or started while someone else may change where the setup works.
    if (const auto refused = refusedEnvironment()) {
        // The step stays at Choice and the flags are not read; "Weiter >>" is enabled again so the
        // next press checks the environment anew.
        context_.messages.show(*refused, QStringLiteral("Fehler"), ui::Icon::Critical);
        view_.enableNext(true);
        return;
    }
    // The flags are read only here, and only once the environment has passed.
    flags_ = view_.readChoice();
    context_.outcome.uninstall = flags_.uninstall;
    // Uninstall wins over any ticks; otherwise the first ticked part decides, in the order main
    // application, DATEV, online banking. When nothing is ticked, no branch runs and the step
    // stays at Choice.
    if (flags_.uninstall) {
        show(Page::Uninstall, Step::Online);
    } else if (flags_.mainApplication) {
        // The main application needs its folder chosen before any installer runs, so the folder
        // page comes first.
        show(Page::Folder, Step::Folder);
    } else if (flags_.datev) {
        tryPage(Page::Datev, Step::Datev, InstallerComponent::Datev);
    } else if (flags_.online) {
        tryPage(Page::Online, Step::Online, InstallerComponent::Online);
    }
}

void Wizard::afterFolder() {
    // The folder is checked before any installer is copied or started; on refusal the step stays
    // at Folder for another try.
    if (const auto refused = refusedInstallationFolder(context_.installationDirectory)) {
        context_.messages.show(*refused, QStringLiteral("Fehler"), ui::Icon::Critical);
        view_.enableNext(true);
        return;
    }
    if (flags_.mainApplication) {
        // The main installation page starts the settings editor's installer.
        tryPage(Page::MainInstallation, Step::MainInstallation, InstallerComponent::SettingsEditor);
    } else {
        afterMainInstallation();
    }
}

void Wizard::afterMainInstallation() {
    if (flags_.datev) {
        tryPage(Page::Datev, Step::Datev, InstallerComponent::Datev);
    } else {
        afterDatev();
    }
}

void Wizard::afterDatev() {
    if (flags_.online) {
        tryPage(Page::Online, Step::Online, InstallerComponent::Online);
    } else {
        show(Page::Finish, Step::Finish);
    }
}

void Wizard::show(Page page, Step step) {
    view_.showPage(page);
    step_ = step;
}

void Wizard::tryPage(Page page, Step step, InstallerComponent installer) {
    // A nonzero result counts as a failed copy. path() makes the private folder on its first call,
    // so the first component page also creates it.
    if (CopyComponentInstaller(installer, context_.installerCopies.path(), context_) != 0) {
        view_.enableNext(true);
        return;
    }
    show(page, step);
}

bool confirmCancel(ui::MessageSink& messages) {
    // True only when the user answers yes.
    return messages.askYesNo(QStringLiteral("PENDRA Setup wirklich abbrechen?"),
                             QStringLiteral("Abbrechen?"), ui::Icon::Question);
}

// After an uninstall the data source would lead to books that are gone or kept as they are.
void completeFinishPage(const SetupContext& context, WizardView& view) {
    if (!context.outcome.uninstall) {
        createDataSource(context.installationDirectory, context.messages);
    }
    view.enableNext(true);
    view.setNextCaption(QStringLiteral("Beenden"));
}

}  // namespace pendra::setup
