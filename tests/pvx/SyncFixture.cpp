/*
 * Turns short text lines into a simulated Project Info and reads the outcome back as text, so a
 * sync test can state both ends as lists of strings. A test seeds the project, queues its answers,
 * runs the sync and then reads the report, the alerts and Project Info. The helpers are static and
 * hold no state of their own; it all lives in HostApp and DG::Host.
 */
#include "SyncFixture.h"

#include "dg/DGHost.h"

namespace kxvtest {

void SyncTest::Seed(const Layout& lines)
{
    std::vector<HostApp::PIGroup> groups;
    const std::vector<HostApp::PIGroup> standard = HostApp::StandardProjectInfo();
    for (const std::string& line : lines) {
        // Lines must not be empty, and a header has to come before the first field, because a
        // field goes to the last group in the list.
        if (line.front() == '[') {
            HostApp::PIGroup g;
            g.name = line.substr(1, line.size() - 2);
            for (const HostApp::PIGroup& s : standard)
                if (s.name == g.name)
                    g.guid = s.guid;
            groups.push_back(g);
            continue;
        }
        HostApp::PIField f;
        // Splits at the first separator: "Ref+* = a = b" gives the name "Ref+*" and the value "a =
        // b". Without a separator the whole line is the name and the value is empty.
        const size_t eq = line.find(" = ");
        f.name = line.substr(0, eq);
        f.value = eq == std::string::npos ? std::string() : line.substr(eq + 3);
        // Markers combine in any order: "Ref+*" loses "*", then "+", and becomes calculated and
        // custom. The name has to be bare before the autotext comparisons below.
        while (!f.name.empty() && (f.name.back() == '*' || f.name.back() == '!' || f.name.back() == '+')) {
            f.calculated = f.calculated || f.name.back() == '*';
            f.immovable = f.immovable || f.name.back() == '!';
            f.custom = f.custom || f.name.back() == '+';
            f.name.pop_back();
        }
        if (f.name == "Project Name")
            f.autotextKey = "PROJECTNAME";
        if (f.name == "Project Number")
            f.autotextKey = "PROJECTNUMBER";
        groups.back().fields.push_back(f);
    }
    HostApp::SetProjectInfo(groups);
}

Layout SyncTest::ProjectInfoLines()
{
    Layout lines;
    for (const HostApp::PIGroup& g : HostApp::ProjectInfo()) {
        lines.push_back("[" + g.name + "]");
        for (const HostApp::PIField& f : g.fields)
            lines.push_back(f.value.empty() ? f.name : f.name + " = " + f.value);
    }
    return lines;
}

Pvx::ProjectInfoField SyncTest::Row(const char* name, const char* value, const char* category, int kind)
{
    return {name, value, category, kind};
}

void SyncTest::Answer(std::vector<short> buttons)
{
    for (short b : buttons)
        DG::Host::AddToScript(DG::Host::AnswerAlert(b));
}

std::vector<std::string> SyncTest::Report(size_t from)
{
    std::vector<std::string> lines;
    const std::vector<HostApp::ReportLine> all = HostApp::ReportLines();
    for (size_t i = from; i < all.size(); ++i)
        lines.push_back(all[i].alert ? "[alert] " + all[i].text : all[i].text);
    return lines;
}

std::vector<std::string> SyncTest::AlertTitles()
{
    std::vector<std::string> titles;
    for (const DG::Host::AlertRecord& a : DG::Host::Alerts())
        titles.push_back(a.large.ToUtf8());
    return titles;
}

}  // namespace kxvtest
