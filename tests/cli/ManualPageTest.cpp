// The manual page and the bash completion of korvelin-cli against its help
// texts, which the option parsers are written beside: an option, a value of
// an option or an exit status that one of them names and another does not is
// one that was added, renamed or dropped in one place only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/CliRun.h"
#include "support/TestFiles.h"

namespace {

using korvelin::test::CliRun;
using korvelin::test::readFile;
using korvelin::test::TempDir;

const std::string kSourceRoot = KORVELIN_TEST_SUPPORT "/../..";
const std::string kManual = "docs/man/korvelin-cli.1";
const std::string kCompletion = "assets/completion/korvelin-cli";

// Options as "--match", and an option's value as "--match inner".
using Tokens = std::set<std::string>;

std::string listed(const Tokens& tokens) {
    std::string text;
    for (const std::string& token : tokens) text += (text.empty() ? "" : ", ") + token;
    return text;
}

Tokens minus(const Tokens& from, const Tokens& taken) {
    Tokens rest;
    for (const std::string& token : from) {
        if (!taken.contains(token)) rest.insert(token);
    }
    return rest;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A roff line as it reads: font changes and the zero-width escapes dropped,
// "\-" a dash, named characters as what they show.
std::string unescape(const std::string& line) {
    static const std::map<std::string, std::string> kNamed = {
        {"lq", "\""}, {"rq", "\""}, {"dq", "\""}, {"aq", "'"},
        {"em", "--"}, {"en", "-"},  {"bu", "*"},  {"mi", "-"}};
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        const char what = line[++i];
        if (what == '-' || what == 'e') {
            out += what == '-' ? '-' : '\\';
        } else if (what == ' ' || what == '~') {
            out += ' ';
        } else if (what == 'f') {  // \fB, \f(CW, \f[B]
            if (i + 1 < line.size() && line[i + 1] == '(') {
                i += 3;
            } else if (i + 1 < line.size() && line[i + 1] == '[') {
                i = line.find(']', i);
            } else {
                ++i;
            }
        } else if (what == '(' && i + 2 < line.size()) {
            const auto named = kNamed.find(line.substr(i + 1, 2));
            out += named == kNamed.end() ? "" : named->second;
            i += 2;
        } else if (what == '[') {
            const std::size_t end = line.find(']', i);
            const auto named = kNamed.find(line.substr(i + 1, end - i - 1));
            out += named == kNamed.end() ? "" : named->second;
            i = end;
        }
        // \&, \%, \|, \^, \c and the like show nothing.
        if (i == std::string::npos) break;
    }
    return out;
}

// A macro's arguments, a quoted one holding its spaces.
std::vector<std::string> arguments(const std::string& rest) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && rest[i] == ' ') ++i;
        if (i == rest.size()) break;
        std::string argument;
        if (rest[i] == '"') {
            for (++i; i < rest.size() && rest[i] != '"'; ++i) argument += rest[i];
            ++i;
        } else {
            for (; i < rest.size() && rest[i] != ' '; ++i) argument += rest[i];
        }
        out.push_back(argument);
    }
    return out;
}

// The text of a man page, a line for each of its source lines that shows
// text: the words of the font macros kept, the alternating ones (.BR, .IR)
// without spaces between them, and an empty line where a paragraph or an
// indented block ends.
std::string plainManual(const std::string& roff) {
    static const std::set<std::string> kSpaced = {"B", "I", "SH", "SS", "SM", "SB", "IP"};
    static const std::set<std::string> kAlternating = {"BR", "RB", "IR", "RI", "BI", "IB"};
    static const std::set<std::string> kBreaks = {"PP", "LP", "P", "SH", "SS", "RE", "sp"};
    std::string out;
    for (const std::string& line : lines(roff)) {
        if (line.empty() || (line[0] != '.' && line[0] != '\'')) {
            out += unescape(line) + '\n';
            continue;
        }
        const std::size_t space = line.find(' ');
        const std::string name = line.substr(1, space == std::string::npos ? space : space - 1);
        if (kBreaks.contains(name)) out += '\n';
        if (space == std::string::npos) continue;
        const std::vector<std::string> words = arguments(line.substr(space + 1));
        std::string shown;
        if (kSpaced.contains(name)) {
            // .IP's second argument is its indent.
            const std::size_t count =
                name == "IP" ? std::min<std::size_t>(1, words.size()) : words.size();
            for (std::size_t w = 0; w < count; ++w) shown += (w ? " " : "") + words[w];
        } else if (kAlternating.contains(name)) {
            for (const std::string& word : words) shown += word;
        } else {
            continue;  // .TH, .TP's indent and the like
        }
        out += unescape(shown) + '\n';
    }
    return out;
}

// The options a text names: "--word" and "-x", not the dash inside a word
// ("full-width", "korvelin-cli") nor a lone "--" or "-".
Tokens optionsIn(const std::string& text) {
    static const std::regex kOption(
        R"((^|[^A-Za-z0-9_-])(--[a-z][a-z0-9-]*|-[A-Za-z])(?![A-Za-z0-9_]))");
    Tokens out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kOption);
         it != std::sregex_iterator(); ++it) {
        out.insert((*it)[2]);
    }
    return out;
}

// The values a text lists for its options, in the three ways the texts list
// them: "--format html|csv|xlsx"; "--match MODE" with "MODE is one of" and a
// line for each value below; "MODE is inner, left ... or anti-right".
Tokens valuesIn(const std::string& text) {
    Tokens out;
    static const std::regex kAlternatives(
        R"((--[a-z][a-z0-9-]*)[ =]([a-z][a-z0-9-]*(\|[a-z][a-z0-9-]*)+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kAlternatives);
         it != std::sregex_iterator(); ++it) {
        std::istringstream values((*it)[2].str());
        for (std::string value; std::getline(values, value, '|');)
            out.insert((*it)[1].str() + " " + value);
    }

    std::map<std::string, Tokens> optionsOf;  // "MODE" -> {"--match"}
    static const std::regex kPlaceholder(R"((--[a-z][a-z0-9-]*) ([A-Z]+)\b)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kPlaceholder);
         it != std::sregex_iterator(); ++it) {
        optionsOf[(*it)[2]].insert((*it)[1]);
    }
    const auto add = [&](const std::string& placeholder, const std::string& value) {
        for (const std::string& option : optionsOf[placeholder]) out.insert(option + " " + value);
    };

    // A value's line starts with the value and, when its description follows
    // on the same line, two spaces; the list ends at an empty line or at a
    // line that starts otherwise than in lower case (an option, a sentence).
    static const std::regex kOneOf(R"(\b([A-Z]+)\s+is one of:?[ \t]*\n)");
    static const std::regex kItem(R"(^\s*([a-z][a-z0-9-]*)(\s{2,}\S.*)?\s*$)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kOneOf);
         it != std::sregex_iterator(); ++it) {
        const std::string placeholder = (*it)[1];
        const std::size_t from = static_cast<std::size_t>(it->position(0) + it->length(0));
        for (const std::string& line : lines(text.substr(from))) {
            const std::size_t first = line.find_first_not_of(" \t");
            if (first == std::string::npos || line[first] < 'a' || line[first] > 'z') break;
            std::smatch item;
            if (std::regex_match(line, item, kItem)) add(placeholder, item[1]);
        }
    }

    static const std::regex kSentence(
        R"(\b([A-Z]+)\s+is\s+((?:[a-z][a-z0-9-]*,\s+)+[a-z][a-z0-9-]*\s+or\s+[a-z][a-z0-9-]*))");
    static const std::regex kWord(R"([a-z][a-z0-9-]*)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kSentence);
         it != std::sregex_iterator(); ++it) {
        const std::string words = (*it)[2];
        for (auto w = std::sregex_iterator(words.begin(), words.end(), kWord);
             w != std::sregex_iterator(); ++w) {
            if (w->str() != "or") add((*it)[1], w->str());
        }
    }
    return out;
}

// The statuses of each "Exit status: 0 on success, 1 ..., 2 ...." sentence.
Tokens helpStatuses(const std::string& text) {
    Tokens out;
    static const std::regex kNumber(R"(\b\d+\b)");
    for (std::size_t at = text.find("Exit status:"); at != std::string::npos;
         at = text.find("Exit status:", at + 1)) {
        const std::size_t end = text.find(".\n", at);
        const std::string sentence = text.substr(at, end == std::string::npos ? end : end - at);
        for (auto it = std::sregex_iterator(sentence.begin(), sentence.end(), kNumber);
             it != std::sregex_iterator(); ++it) {
            out.insert(it->str());
        }
    }
    return out;
}

// The statuses a man page's EXIT STATUS section lists, one tag each.
Tokens manualStatuses(const std::string& roff) {
    Tokens out;
    std::size_t from = roff.find("\n.SH EXIT STATUS\n");
    if (from == std::string::npos) from = roff.find("\n.SH \"EXIT STATUS\"\n");
    if (from == std::string::npos) return out;
    from = roff.find('\n', from + 1);
    const std::size_t end = roff.find("\n.SH ", from);
    static const std::regex kTag(R"(^\s*(\d+)\s*$)");
    for (const std::string& line : lines(plainManual(roff.substr(from, end - from)))) {
        std::smatch tag;
        if (std::regex_match(line, tag, kTag)) out.insert(tag[1]);
    }
    return out;
}

class ManualPage : public ::testing::Test {
protected:
    void SetUp() override {
        const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
            {"--help", {}}, {"store", {"--help"}}, {"join", {"--help"}}};
        for (const auto& [command, args] : runs) {
            const CliRun run = CliRun::of(KORVELIN_CLI, command, args, dir);
            ASSERT_EQ(run.status, 0) << command << ": " << run.err;
            help[command] = run.out;
        }
        manual = readFile(kSourceRoot + "/" + kManual);
        ASSERT_FALSE(manual.empty()) << kManual << " is missing";
    }

    // What completing the last of `words` offers, run in a folder of no files.
    Tokens completed(const std::vector<std::string>& words) {
        const std::string driver = dir.write("complete.sh", R"(source "$1" || exit 3
cd "$2" || exit 3
shift 2
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
COMPREPLY=()
spec=$(complete -p "$1") || exit 4
function=${spec##*-F }
"${function%% *}" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
)");
        const std::string nothing = dir.file("nothing");
        ::mkdir(nothing.c_str(), 0700);
        std::vector<std::string> args = {driver, kSourceRoot + "/" + kCompletion, nothing};
        args.insert(args.end(), words.begin(), words.end());
        const CliRun run = CliRun::of("/bin/bash", "--norc", args, dir);
        EXPECT_EQ(run.status, 0) << run.err;
        Tokens offered;
        for (const std::string& line : lines(run.out)) {
            if (!line.empty()) offered.insert(line);
        }
        return offered;
    }

    TempDir dir;
    std::map<std::string, std::string> help;  // by the command that printed it
    std::string manual;
};

TEST_F(ManualPage, NamesEveryOptionAndValueTheHelpNamesAndNoOther) {
    Tokens named, documented;
    for (const auto& [command, text] : help) {
        const Tokens options = optionsIn(text), values = valuesIn(text);
        ASSERT_FALSE(options.empty()) << "no option found in the help of " << command;
        named.insert(options.begin(), options.end());
        named.insert(values.begin(), values.end());
    }
    ASSERT_FALSE(valuesIn(help["join"]).empty()) << "no option values found in join --help";
    const std::string plain = plainManual(manual);
    const Tokens options = optionsIn(plain), values = valuesIn(plain);
    documented.insert(options.begin(), options.end());
    documented.insert(values.begin(), values.end());

    EXPECT_EQ(listed(minus(named, documented)), "")
        << "the help names these, " << kManual << " does not";
    EXPECT_EQ(listed(minus(documented, named)), "") << kManual << " names these, the help does not";
}

TEST_F(ManualPage, ExitStatusListsTheStatusesTheHelpNames) {
    Tokens named;
    for (const auto& [command, text] : help) {
        const Tokens statuses = helpStatuses(text);
        named.insert(statuses.begin(), statuses.end());
    }
    ASSERT_FALSE(named.empty()) << "no \"Exit status:\" found in the help texts";
    const Tokens listedStatuses = manualStatuses(manual);
    EXPECT_EQ(listed(minus(named, listedStatuses)), "")
        << "the help names these exit statuses, EXIT STATUS of " << kManual << " does not";
    EXPECT_EQ(listed(minus(listedStatuses, named)), "")
        << "EXIT STATUS of " << kManual << " lists these, the help does not";
}

// The commands and top-level options: the entries of the help's "Commands:"
// list ("store FILE ...", "--help, -h"), by their first words.
Tokens commandsIn(const std::string& text) {
    Tokens out;
    const std::size_t from = text.find("Commands:\n");
    if (from == std::string::npos) return out;
    static const std::regex kEntry(R"(^  (\S+)(.*)$)");
    for (const std::string& line : lines(text.substr(from + 10))) {
        if (line.empty()) break;
        std::smatch entry;
        if (!std::regex_match(line, entry, kEntry)) continue;
        std::string word = entry[1];
        std::istringstream rest(entry[2].str());
        while (word.ends_with(',')) {
            out.insert(word.substr(0, word.size() - 1));
            rest >> word;
        }
        out.insert(word);
    }
    return out;
}

TEST_F(ManualPage, CompletionOffersTheCommandsTheHelpLists) {
    const Tokens commands = commandsIn(help["--help"]);
    ASSERT_FALSE(commands.empty()) << "no \"Commands:\" list in korvelin-cli --help";
    Tokens offered = completed({"korvelin-cli", ""});
    const Tokens options = completed({"korvelin-cli", "-"});
    offered.insert(options.begin(), options.end());
    EXPECT_EQ(listed(minus(commands, offered)), "")
        << "korvelin-cli --help lists these, " << kCompletion << " does not offer them";
    EXPECT_EQ(listed(minus(offered, commands)), "")
        << kCompletion << " offers these, korvelin-cli --help does not list them";
}

// For each command: the options offered after "-" are those of its help, and
// after each option, in a folder of no files, the values its help lists for
// it (none for an option that takes a number, a name or a file, or no value).
class CompletionOfCommand : public ManualPage, public ::testing::WithParamInterface<const char*> {};

TEST_P(CompletionOfCommand, OffersTheOptionsAndValuesOfItsHelp) {
    const std::string command = GetParam();
    const std::string& text = help[command];
    const Tokens options = optionsIn(text);
    const Tokens offered = completed({"korvelin-cli", command, "-"});
    EXPECT_EQ(listed(minus(options, offered)), "")
        << command << " --help names these, " << kCompletion << " does not offer them";
    EXPECT_EQ(listed(minus(offered, options)), "")
        << kCompletion << " offers these, " << command << " --help does not name them";

    const Tokens values = valuesIn(text);
    for (const std::string& option : options) {
        Tokens listedValues, offeredValues;
        for (const std::string& value : values) {
            if (value.starts_with(option + " ")) listedValues.insert(value);
        }
        for (const std::string& value :
             completed({"korvelin-cli", command, "a.htm", "b.htm", option, ""})) {
            offeredValues.insert(option + " " + value);
        }
        EXPECT_EQ(listed(offeredValues), listed(listedValues))
            << "after \"" << command << " " << option << "\", " << kCompletion
            << " offers the values on the left, " << command << " --help lists those on the right";
    }
}

INSTANTIATE_TEST_SUITE_P(ManualPage, CompletionOfCommand, ::testing::Values("store", "join"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
