#include "actions/StartJoiningAction.h"

#include "actions/LocationTag.h"
#include "base/GuardedProcedure.h"
#include "join/ReadFileText.h"
#include "platform/Files.h"
#include "platform/TempFolder.h"

namespace korvelin {

StartJoiningAction::FileAccess StartJoiningAction::standardFileAccess() {
    return {
        [](const std::string& path, std::string_view text) { return Files::writeText(path, text); },
        [](const std::string& path) { return ReadFileText(path); }};
}

StartJoiningAction::Outcome StartJoiningAction::run(const ListViewData& view1,
                                                    const ListViewData& view2,
                                                    const JoinChoices& choices, Host& host) {
    return run(view1, view2, choices, host, standardFileAccess());
}

bool StartJoiningAction::prepareMatch(const ListViewData& view1, const ListViewData& view2,
                                      const JoinChoices& choices, Host& host, GuardedProcedure& g,
                                      std::optional<KeyJoin>& match) {
    std::string refusal;
    g.step(234, [&] {
        auto prepared = JoinEngine::prepareMatch(view1, view2, choices);
        if (prepared) {
            match.emplace(std::move(prepared).value());
        } else {
            refusal = prepared.error();
        }
    });
    if (refusal.empty()) return true;
    g.step(236, [&] {
        host.showMessage(refusal, MessageBoxStyle::kExclamation, std::string(kMessageTitle));
    });
    return false;
}

std::optional<StartJoiningAction::Outcome> StartJoiningAction::checkCommonColumns(
    const JoinChoices& choices, Host& host, GuardedProcedure& g) {
    const std::string title(kMessageTitle);
    // Both joins by common column need both columns chosen.
    if (g.when(100, [&] { return choices.option != JoinOption::Append; })) {
        if (g.when(102, [&] { return choices.common1 < 0; })) {
            g.step(104, [&] {
                host.showMessage(std::string(kMissingCommon1), MessageBoxStyle::kExclamation,
                                 title);
            });
            return Outcome::MissingCommon1;
        } else if (g.when(106, [&] { return choices.common2 < 0; })) {
            g.step(108, [&] {
                host.showMessage(std::string(kMissingCommon2), MessageBoxStyle::kExclamation,
                                 title);
            });
            return Outcome::MissingCommon2;
        }
    }
    return std::nullopt;
}

bool StartJoiningAction::fitsThePreview(const ListViewData& view1, const ListViewData& view2,
                                        const JoinChoices& choices, const KeyJoin* match,
                                        Host& host, GuardedProcedure& g, std::uint64_t& bytes) {
    std::string refusal;
    bytes = 0;
    g.step(237, [&] {
        bytes = match ? match->size(choices.keep).documentBytes
                      : JoinEngine::documentSize(view1, view2, choices);
        if (Status fits = JoinEngine::checkHeldSize(bytes); !fits) refusal = fits.error();
    });
    if (refusal.empty()) return true;
    g.step(239, [&] {
        host.showMessage(refusal, MessageBoxStyle::kExclamation, std::string(kMessageTitle));
    });
    return false;
}

StartJoiningAction::Outcome StartJoiningAction::run(const ListViewData& view1,
                                                    const ListViewData& view2,
                                                    const JoinChoices& choices, Host& host,
                                                    const FileAccess& files) {
    GuardedProcedure g(LocationTag::of("Form2", "PushButton6_Click"),
                       [&host](const std::string& description, const std::string& tag, int step) {
                           host.showErrorReport(description, tag, step);
                       });
    if (const auto missing = checkCommonColumns(choices, host, g)) return *missing;

    // The match's index of keys is built once here and serves both the size
    // check and the writing of its rows.
    std::optional<KeyJoin> match;
    if (choices.option == JoinOption::Match && !prepareMatch(view1, view2, choices, host, g, match))
        return Outcome::Refused;
    std::uint64_t bytes = 0;
    if (!fitsThePreview(view1, view2, choices, match ? &*match : nullptr, host, g, bytes))
        return Outcome::Refused;

    // The private temporary folder, not a fixed name in a shared one, where
    // another user could plant a link or keep the file from being written.
    std::string path;
    std::string folderFailure;
    g.step(110, [&]() -> Status {
        auto file = TempFolder::file(std::string(kTemporaryName));
        if (!file) {
            folderFailure = file.error();
            return Error{folderFailure};
        }
        path = std::move(file.value());
        return {};
    });
    g.step(116, [&] { Files::remove(path); });

    std::string text = JoinEngine::document(view1, view2, choices, g, match ? &*match : nullptr,
                                            static_cast<std::size_t>(bytes));
    // Without a folder there is nothing to write to; the write's report then
    // names the folder's trouble rather than an empty path.
    const bool written = g.step(214, [&]() -> Status {
        if (path.empty()) return Error{folderFailure};
        return files.write(path, text);
    });
    text = std::string();

    // Only a complete write is handed on. After a failed write the file may
    // hold part of the document (disk full) or, if it could not be removed
    // first, an earlier run's document; showing either would present a wrong
    // result as the join's.
    if (!written) {
        Files::remove(path);
        return Outcome::NotHandedOver;
    }
    if (!g.when(216, [&] { return Files::exists(path); })) return Outcome::NotHandedOver;

    // A failed read-back likewise leaves the page with the last join's text,
    // so nothing is handed on then.
    const bool read = g.step(218, [&]() -> Status {
        auto readBack = files.read(path);
        if (!readBack) return Error{readBack.error()};
        host.receiveResult(std::move(readBack.value()));
        return {};
    });
    if (!read) {
        Files::remove(path);
        return Outcome::NotHandedOver;
    }
    g.step(220, [&] { host.makeResultCurrent(); });
    g.step(221, [&] {
        host.setSummary(JoinEngine::summary(view1, view2, choices, match ? &*match : nullptr));
    });
    g.step(222, [&] { host.showPreviewPage(); });
    g.step(224, [&] { host.hideOptionsPage(); });
    g.step(226, [&] { Files::remove(path); });
    return Outcome::HandedOver;
}

}  // namespace korvelin
