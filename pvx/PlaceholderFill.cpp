#include "pvx/PlaceholderFill.h"

#include <algorithm>
#include <utility>

#include "pvx/BookmarkEnds.h"
#include "pvx/BookmarkNaming.h"
#include "pvx/RunWriter.h"
#include "pvx/ValueDigest.h"
#include "pvx/XmlScan.h"

namespace Pvx::DocxXml {

namespace {

// Longer names of no field are not reported as missing: braces around a
// long stretch of text are seldom meant as a placeholder. One limit for
// whole and split placeholders alike; a field's name has none.
constexpr size_t kMaxPlaceholderName = 100;
// Runs nested in runs (text boxes in drawings) are rewritten to this depth;
// deeper ones are copied unchanged so hostile nesting cannot exhaust the stack.
constexpr int kMaxRunNesting = 32;

const char* const kPreservingTextStart = "<w:t xml:space=\"preserve\">";

bool HasNonBlank(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return !IsXmlBlank(c); });
}

// The bytes outside tags: from each "<" through the next ">" nothing is taken.
std::string VisibleOf(std::string_view markup)
{
    std::string out;
    size_t p = 0;
    while (p < markup.size()) {
        const size_t lt = markup.find('<', p);
        if (lt == std::string_view::npos) {
            out.append(markup.substr(p));
            break;
        }
        out.append(markup.substr(p, lt - p));
        const size_t gt = markup.find('>', lt);
        if (gt == std::string_view::npos)
            break;
        p = gt + 1;
    }
    return out;
}

// Between the braces of a split placeholder only these may stand: the end of
// the first run's text element and run, whole runs (with properties, proofing
// marks and rendered page breaks), and the opening of the last run's text.
bool JoinableMarkup(const std::string& inner)
{
    const Scan scan(inner, false);
    if (!scan.ok)
        return false;
    int depth = 0;
    std::vector<std::string_view> closedFirst;
    std::vector<std::string_view> open;
    for (size_t i = 0; i < scan.tokens.size(); ++i) {
        const Token& t = scan.tokens[i];
        if (t.kind == Token::Text)
            continue;
        if (t.kind == Token::Other)
            return false;
        const std::string_view name = scan.Name(i);
        if (name == "w:rPr") {
            if (t.kind == Token::Open)
                ++depth;
            else if (t.kind == Token::Close) {
                if (depth == 0)
                    return false;
                --depth;
            }
            continue;
        }
        if (depth > 0)
            continue;
        if (name == "w:proofErr" || name == "w:lastRenderedPageBreak") {
            if (t.kind != Token::Empty)
                return false;
            continue;
        }
        if (name == "w:r" || name == "w:t") {
            if (t.kind == Token::Empty)
                return false;
            if (t.kind == Token::Open) {
                open.push_back(name);
            } else if (open.empty()) {
                closedFirst.push_back(name);
            } else if (open.back() == name) {
                open.pop_back();
            } else {
                return false;
            }
            continue;
        }
        return false;
    }
    return depth == 0 && closedFirst.size() == 2 && closedFirst[0] == "w:t" && closedFirst[1] == "w:r" &&
           open.size() == 2 && open[0] == "w:r" && open[1] == "w:t";
}

// Two braces as a reader sees them together: adjacent bytes, or two bytes
// with nothing but tags between when Word keeps a brace in a run of its own.
struct BracePair {
    size_t first = std::string::npos;
    size_t second = std::string::npos;
};

// The same brace that a reader sees right after the brace at p, past any
// tags; npos when the next visible byte is another.
size_t NextVisibleBrace(const std::string& text, size_t p)
{
    size_t at = p + 1;
    while (at < text.size() && text[at] == '<') {
        const size_t gt = text.find('>', at);
        if (gt == std::string::npos)
            return std::string::npos;
        at = gt + 1;
    }
    return at < text.size() && text[at] == text[p] ? at : std::string::npos;
}

// The first opening pair at or after `from`. A pair kept apart whose second
// brace a third one follows leaves the opening to the braces after it, so
// "{" before a whole "{{Name}}" stays text as it always did.
BracePair NextOpening(const std::string& text, size_t from)
{
    for (size_t x = text.find('{', from); x != std::string::npos; x = text.find('{', x + 1)) {
        const size_t y = NextVisibleBrace(text, x);
        if (y != std::string::npos && (y == x + 1 || NextVisibleBrace(text, y) == std::string::npos))
            return {x, y};
    }
    return {};
}

// The first closing pair at or after `from`.
BracePair NextClosing(const std::string& text, size_t from)
{
    for (size_t x = text.find('}', from); x != std::string::npos; x = text.find('}', x + 1)) {
        const size_t y = NextVisibleBrace(text, x);
        if (y != std::string::npos)
            return {x, y};
    }
    return {};
}

// The opening of the markup's last run for text that follows it, or "" when
// no text element of a run opens in it.
std::string RunOpeningIn(const std::string& markup)
{
    const Scan scan(markup, false);
    size_t run = kNone;
    size_t text = kNone;
    for (size_t i = 0; i < scan.tokens.size(); ++i) {
        if (scan.tokens[i].kind != Token::Open)
            continue;
        if (scan.Name(i) == "w:r")
            run = i;
        else if (scan.Name(i) == "w:t")
            text = i;
    }
    if (run != kNone && text != kNone && text > run)
        return markup.substr(scan.tokens[run].start, scan.tokens[text].start - scan.tokens[run].start) +
               kPreservingTextStart;
    return "";
}

std::string LastRunOpening(const std::string& markup)
{
    std::string opening = RunOpeningIn(markup);
    return opening.empty() ? std::string("<w:r>") + kPreservingTextStart : opening;
}

// A start tag of a text element that does not keep its blanks.
bool IsPlainTextStart(std::string_view tag)
{
    return tag.size() >= 5 && tag.substr(0, 4) == "<w:t" && (tag[4] == '>' || IsXmlBlank(tag[4])) &&
           tag[tag.size() - 2] != '/' && tag.find("preserve") == std::string_view::npos;
}

// Where the placeholder's name begins in the markup between its braces: the
// offset of the first byte outside tags (the markup's size when none is).
size_t NameStart(const std::string& inner)
{
    size_t p = 0;
    while (p < inner.size() && inner[p] == '<') {
        const size_t gt = inner.find('>', p);
        if (gt == std::string::npos)
            return inner.size();
        p = gt + 1;
    }
    return p;
}

// How far a candidate from "{{" to the first "}}" after it needs reading.
enum class Candidate {
    Whole,     // no tag in it
    Markup,    // tags, and nothing seen yet that rules it out
    PassOver,  // a paragraph end, an opening pair or a lone "}" in it
};

bool HoldsParagraphEnd(std::string_view markup) { return markup.find("</w:p>") != std::string_view::npos; }

// Reads the candidate only up to the first thing that rules it out. Such a
// stop lies before the next opening pair that is not inside a tag, so the
// reads of all candidates together go over the text about once.
Candidate ReadCandidate(const std::string& text, const BracePair& open, const BracePair& shut)
{
    const std::string_view all(text);
    bool tags = open.second != open.first + 1 || shut.second != shut.first + 1;
    if (HoldsParagraphEnd(all.substr(open.first, open.second - open.first)))
        return Candidate::PassOver;
    bool afterBrace = false;
    size_t at = open.second + 1;
    while (at < shut.first) {
        const char c = text[at];
        if (c == '<') {
            tags = true;
            const size_t gt = text.find('>', at);
            if (gt == std::string::npos || gt >= shut.first)
                break;  // a tag around the closing pair: read whole below
            if (HoldsParagraphEnd(all.substr(at, gt + 1 - at)))
                return Candidate::PassOver;
            at = gt + 1;
            continue;
        }
        if (c == '}' || (c == '{' && afterBrace))
            return Candidate::PassOver;
        afterBrace = c == '{';
        ++at;
    }
    if (HoldsParagraphEnd(all.substr(at, shut.second + 1 - at)))
        return Candidate::PassOver;
    return tags ? Candidate::Markup : Candidate::Whole;
}

struct Hit {
    size_t start;
    size_t end;
    int field;
};

using Span = std::pair<size_t, size_t>;

// Token spans from each field bookmark's start to its end, merged, in order.
std::vector<Span> FieldBookmarkSpans(const Scan& scan, const FieldIndex& index)
{
    const BookmarkEnds ends(scan);
    std::vector<Span> spans;
    for (size_t i = 0; i < scan.tokens.size(); ++i) {
        if (!scan.IsElement(i, "w:bookmarkStart") || index.ForBookmark(scan.Attr(i, "w:name"), nullptr) == -1)
            continue;
        const size_t end = ends.For(i);
        if (end == kNone)
            continue;
        if (!spans.empty() && i <= spans.back().second)
            spans.back().second = std::max(spans.back().second, end);
        else
            spans.emplace_back(i, end);
    }
    return spans;
}

bool InsideSpan(const std::vector<Span>& spans, size_t token)
{
    auto it =
        std::upper_bound(spans.begin(), spans.end(), token, [](size_t t, const Span& span) { return t < span.first; });
    if (it == spans.begin())
        return false;
    --it;
    return token < it->second;
}

// One FillPlaceholders call over a paired scan of the text.
class Filler {
public:
    Filler(const Scan& scan, const std::vector<Field>& fields, const FieldIndex& index, int& nextId, Outcome& outcome,
           bool keepFieldBookmarks)
        : scan_(scan),
          fields_(fields),
          index_(index),
          nextId_(nextId),
          outcome_(outcome)
    {
        if (keepFieldBookmarks)
            kept_ = FieldBookmarkSpans(scan, index);
    }

    void Copy(size_t first, size_t last, std::string& out, int depth);

private:
    std::vector<Hit> Placeholders(std::string_view content) const;
    void SplitRun(size_t run, std::string& out, int depth);
    bool RunHasHit(size_t run) const;

    const Scan& scan_;
    const std::vector<Field>& fields_;
    const FieldIndex& index_;
    int& nextId_;
    Outcome& outcome_;
    std::vector<Span> kept_;
};

std::vector<Hit> Filler::Placeholders(std::string_view content) const
{
    std::vector<Hit> hits;
    size_t s = 0;
    while (true) {
        const size_t p = content.find("{{", s);
        if (p == std::string_view::npos)
            break;
        const size_t q = content.find("}}", p + 2);
        if (q == std::string_view::npos)
            break;
        const std::string_view between = content.substr(p + 2, q - p - 2);
        const size_t inner = between.rfind("{{");
        if (inner != std::string_view::npos) {
            s = p + 2 + inner;
            continue;
        }
        const int field = index_.ForPlaceholder(Unescape(between));
        if (field >= 0)
            hits.push_back({p, q + 2, field});
        s = q + 2;
    }
    return hits;
}

bool Filler::RunHasHit(size_t run) const
{
    const size_t close = scan_.match[run];
    for (size_t c = run + 1; c < close; c = scan_.After(c)) {
        if (scan_.tokens[c].kind == Token::Open && scan_.Name(c) == "w:t" && !Placeholders(scan_.Content(c)).empty())
            return true;
    }
    return false;
}

void Filler::Copy(size_t first, size_t last, std::string& out, int depth)
{
    const std::string& text = scan_.text;
    size_t copied = scan_.tokens[first].start;
    for (size_t h = first; h <= last; ++h) {
        const Token& t = scan_.tokens[h];
        if (depth < kMaxRunNesting && t.kind == Token::Open && scan_.match[h] > h + 1 && scan_.Name(h) == "w:r" &&
            !InsideSpan(kept_, h) && RunHasHit(h)) {
            out.append(text, copied, t.start - copied);
            SplitRun(h, out, depth);
            h = scan_.match[h];
            copied = scan_.tokens[h].end;
        }
    }
    out.append(text, copied, scan_.tokens[last].end - copied);
}

void Filler::SplitRun(size_t run, std::string& out, int depth)
{
    const std::string& text = scan_.text;
    const Token& runTag = scan_.tokens[run];
    const std::string opening = text.substr(runTag.start, runTag.end - runTag.start);
    const std::string props = RunProperties(scan_, run);
    std::string pending;
    bool open = false;
    const auto flush = [&] {
        if (open) {
            out += opening;
            out += props;
            out += pending;
            out += "</w:r>";
        }
        pending.clear();
        open = false;
    };
    bool propsSeen = false;
    const size_t close = scan_.match[run];
    for (size_t c = run + 1; c < close; c = scan_.After(c)) {
        const Token& t = scan_.tokens[c];
        if (t.kind == Token::Text) {
            pending.append(text, t.start, t.end - t.start);
            continue;
        }
        if (!propsSeen && scan_.IsElement(c, "w:rPr")) {
            propsSeen = true;
            continue;
        }
        propsSeen = true;
        if (t.kind == Token::Open && scan_.Name(c) == "w:t") {
            const std::string_view content = scan_.Content(c);
            const std::vector<Hit> hits = Placeholders(content);
            if (hits.empty()) {
                pending.append(text, t.start, scan_.tokens[scan_.match[c]].end - t.start);
                open = true;
                continue;
            }
            size_t p = 0;
            for (const Hit& hit : hits) {
                if (p < hit.start) {
                    pending += TextElement(std::string(content.substr(p, hit.start - p)));
                    open = true;
                }
                flush();
                const int id = nextId_++;
                const Field& field = fields_[static_cast<size_t>(hit.field)];
                const std::string name =
                    MakeBookmarkName(field.name, id, index_.shared[static_cast<size_t>(hit.field)]);
                out += "<w:bookmarkStart w:id=\"" + std::to_string(id) + "\" w:name=\"" + AttrEscape(name) + "\"/>";
                out += opening;
                out += props;
                out += ValueContent(field.value);
                out += "</w:r>";
                out += "<w:bookmarkEnd w:id=\"" + std::to_string(id) + "\"/>";
                outcome_.changed.insert(field.name);
                outcome_.met.insert(field.name);
                outcome_.written.emplace_back(name, RecordOf(NormalizedValue(field.value)));
                p = hit.end;
            }
            if (p < content.size()) {
                pending += TextElement(std::string(content.substr(p)));
                open = true;
            }
            continue;
        }
        const size_t last = t.kind == Token::Open ? scan_.match[c] : c;
        Copy(c, last, pending, depth + 1);
        open = true;
    }
    flush();
}

}  // namespace

UniqueList::UniqueList(std::vector<std::string>& list) : list_(list), seen_(list.begin(), list.end()) { }

void UniqueList::Add(const std::string& text)
{
    if (seen_.insert(text).second)
        list_.push_back(text);
}

std::string HealSplitPlaceholders(const std::string& xml, const FieldIndex& index, Outcome& outcome)
{
    const std::string& text = xml;
    std::string out;  // the text up to `copied`, once a placeholder was joined
    size_t copied = 0;
    UniqueList missing(outcome.missing);
    UniqueList split(outcome.split);
    // First closing pair at or after closeFrom is close. Keeps the search
    // linear when many "{{" stand before one far "}}".
    size_t closeFrom = std::string::npos;
    BracePair close;
    const auto firstClose = [&](size_t from) {
        if (closeFrom == std::string::npos || from < closeFrom ||
            (close.first != std::string::npos && from > close.first)) {
            closeFrom = from;
            close = NextClosing(text, from);
        }
        return close;
    };
    // The last '<' before p, found by scanning forward only once over the
    // text: searching back from every "{{" is quadratic in a long run.
    size_t ltFrom = 0;
    size_t ltAt = std::string::npos;
    const auto lastOpen = [&](size_t p) {
        if (p < ltFrom)
            return text.rfind('<', p);
        for (size_t at = text.find('<', ltFrom); at != std::string::npos && at < p; at = text.find('<', at + 1))
            ltAt = at;
        ltFrom = p;
        return ltAt;
    };
    // The '>' after that '<', kept while the '<' stays the same: many "{{"
    // in one attribute value would each search the tag again.
    size_t gtFor = std::string::npos;
    size_t gtAt = std::string::npos;
    const auto tagEnd = [&](size_t lt) {
        if (lt != gtFor) {
            gtFor = lt;
            gtAt = text.find('>', lt);
        }
        return gtAt;
    };
    size_t f = 0;
    while (true) {
        const BracePair open = NextOpening(text, f);
        if (open.first == std::string::npos)
            break;
        const size_t p = open.first;
        const size_t lt = lastOpen(p);
        if (lt != std::string::npos && tagEnd(lt) > p) {
            f = open.second + 1;
            continue;
        }
        const BracePair shut = firstClose(open.second + 1);
        if (shut.first == std::string::npos)
            break;
        const size_t end = shut.second + 1;
        const Candidate read = ReadCandidate(text, open, shut);
        if (read == Candidate::Whole) {
            f = end;
            continue;
        }
        if (read == Candidate::PassOver) {
            f = open.second + 1;
            continue;
        }
        // The markup between the braces, the tags around a brace kept apart included.
        const std::string inner = text.substr(p + 1, open.second - p - 1) +
                                  text.substr(open.second + 1, shut.first - open.second - 1) +
                                  text.substr(shut.first + 1, shut.second - shut.first - 1);
        const std::string visible = VisibleOf(inner);
        if (visible.find("{{") != std::string::npos || visible.find('}') != std::string::npos) {
            f = open.second + 1;
            continue;
        }
        const std::string name = Unescape(visible);
        if (index.ForPlaceholder(name) == -1) {
            if (name.size() > kMaxPlaceholderName) {
                f = open.second + 1;
                continue;
            }
            if (HasNonBlank(name))
                missing.Add(name);
            f = end;
            continue;
        }
        if (!JoinableMarkup(inner)) {
            split.Add(name);
            f = open.second + 1;
            continue;
        }
        // The placeholder goes on in the run that holds the first byte of its
        // name, so a brace in a run of its own (hidden, bold) never decides
        // how the value looks.
        const std::string head = inner.substr(0, NameStart(inner));
        const std::string nameRun = RunOpeningIn(head);
        std::string replacement =
            nameRun.empty() ? "{{" + visible + "}}" : "</w:t></w:r>" + nameRun + "{{" + visible + "}}";
        const bool nameRunIsLast = !nameRun.empty() && RunOpeningIn(inner.substr(head.size())).empty();
        if (end < text.size() && text[end] != '<' && !nameRunIsLast)
            replacement += "</w:t></w:r>" + LastRunOpening(inner);
        // The first run now ends before the braces: a blank there would be
        // lost without the preserving start tag.
        const size_t gt = lt != std::string::npos ? tagEnd(lt) : std::string::npos;
        if (!nameRun.empty() && lt != std::string::npos && lt >= copied && IsXmlBlank(text[p - 1]) &&
            IsPlainTextStart(std::string_view(text).substr(lt, gt + 1 - lt))) {
            out.append(text, copied, lt - copied);
            out += kPreservingTextStart;
            out.append(text, gt + 1, p - gt - 1);
        } else {
            out.append(text, copied, p - copied);
        }
        out += replacement;
        copied = end;
        f = end;
    }
    if (copied == 0)
        return text;
    out.append(text, copied, std::string::npos);
    return out;
}

std::string FillPlaceholders(const std::string& text, const std::vector<Field>& fields, const FieldIndex& index,
                             int& counter, Outcome& outcome, bool keepFieldBookmarks)
{
    // Without a "{{" no run holds a placeholder, and the text comes back as it is.
    if (text.find("{{") == std::string::npos)
        return text;
    const Scan scan(text, true);
    if (!scan.ok || scan.tokens.empty())
        return text;
    std::string out;
    out.reserve(text.size() + 1024);
    Filler filler(scan, fields, index, counter, outcome, keepFieldBookmarks);
    filler.Copy(0, scan.tokens.size() - 1, out, 0);
    return out;
}

void CollectUnfilled(const std::string& text, Outcome& outcome)
{
    if (text.find("{{") == std::string::npos)
        return;
    const Scan scan(text, true);
    if (!scan.ok)
        return;
    UniqueList missing(outcome.missing);
    for (size_t i = 0; i < scan.tokens.size(); ++i) {
        if (scan.tokens[i].kind != Token::Open || scan.Name(i) != "w:t")
            continue;
        const std::string_view content = scan.Content(i);
        size_t s = 0;
        while (true) {
            const size_t p = content.find("{{", s);
            if (p == std::string_view::npos)
                break;
            const size_t q = content.find("}}", p + 2);
            if (q == std::string_view::npos)
                break;
            const std::string name = Unescape(content.substr(p + 2, q - p - 2));
            if (HasNonBlank(name) && name.size() <= kMaxPlaceholderName && name.find('{') == std::string::npos)
                missing.Add(name);
            s = q + 2;
        }
    }
}

std::string Generate(const std::string& xml, const std::vector<Field>& fields, int& counter, Outcome& outcome)
{
    const FieldIndex index(fields);
    const size_t firstWritten = outcome.written.size();
    std::string text = HealSplitPlaceholders(xml, index, outcome);
    text = FillPlaceholders(text, fields, index, counter, outcome);
    CollectUnfilled(text, outcome);
    AddFollowers(text, fields, index, outcome, firstWritten);
    if (text != xml)
        ++outcome.changedParts;
    return text;
}

}  // namespace Pvx::DocxXml
