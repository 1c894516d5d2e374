// Re-sync of field bookmarks: the text a reader sees between a field
// bookmark's start and end is compared with the field's value and, where it
// differs, replaced by one run. A stretch that cannot be rebuilt faithfully
// is left alone and reported as a Skip.
#include <algorithm>
#include <map>

#include "pvx/BookmarkEnds.h"
#include "pvx/DocxXml.h"
#include "pvx/FieldIndex.h"
#include "pvx/PlaceholderFill.h"
#include "pvx/RunWriter.h"
#include "pvx/ValueDigest.h"
#include "pvx/XmlScan.h"

namespace Pvx::DocxXml {

namespace {

struct Mark {
    size_t startToken;
    size_t endToken;
    int fieldIndex;
    bool skipped;
    // Marks of other field bookmarks that touch this one inside its stretch:
    // the last that ends before its text, the first that starts after it.
    size_t lead = kNone;
    size_t trail = kNone;
    // The mark whose stretch holds this empty one at its start or end.
    size_t within = kNone;
};

struct Replacement {
    size_t from;
    size_t to;
    std::string newText;
    int fieldIndex;
};

bool OnlyBlanks(std::string_view text) { return std::all_of(text.begin(), text.end(), IsXmlBlank); }

std::string_view TokenText(const Scan& scan, size_t i)
{
    const Token& t = scan.tokens[i];
    return std::string_view(scan.text).substr(t.start, t.end - t.start);
}

bool IsKeptMarker(const Scan& scan, size_t i)
{
    const Token& t = scan.tokens[i];
    if (t.kind != Token::Open && t.kind != Token::Empty)
        return false;
    const std::string_view name = scan.Name(i);
    return name == "w:bookmarkStart" || name == "w:bookmarkEnd" || name == "w:commentRangeStart" ||
           name == "w:commentRangeEnd" || name == "w:permStart" || name == "w:permEnd";
}

bool IsEndMarker(std::string_view name)
{
    return name == "w:bookmarkEnd" || name == "w:commentRangeEnd" || name == "w:permEnd";
}

std::string VisibleText(const Scan& scan, size_t first, size_t last)
{
    std::string out;
    if (last < first)
        return out;
    for (size_t i = first; i <= last && i < scan.tokens.size(); ++i) {
        const Token& t = scan.tokens[i];
        if (t.kind != Token::Open && t.kind != Token::Empty)
            continue;
        const std::string_view name = scan.Name(i);
        if (name == "w:t") {
            if (t.kind == Token::Open && scan.match[i] != kNone)
                out += Unescape(scan.Content(i));
        } else if (name == "w:tab") {
            out += '\t';
        } else if (name == "w:br" || name == "w:cr") {
            out += '\n';
        } else if (name == "w:noBreakHyphen") {
            out += "\xE2\x80\x91";
        } else if (name == "w:softHyphen") {
            out += "\xC2\xAD";
        }
    }
    return out;
}

// A run whose children are only properties first and plain text pieces.
bool IsPlainRun(const Scan& scan, size_t run)
{
    static const std::string_view kAllowed[] = {
        "w:t", "w:br", "w:cr", "w:tab", "w:softHyphen", "w:noBreakHyphen", "w:lastRenderedPageBreak"};
    bool first = true;
    for (size_t c = run + 1; c < scan.match[run]; c = scan.After(c)) {
        const Token& t = scan.tokens[c];
        if (t.kind == Token::Text)
            continue;
        if (t.kind != Token::Open && t.kind != Token::Empty)
            return false;
        const std::string_view name = scan.Name(c);
        if (name == "w:rPr" && first) {
            first = false;
            continue;
        }
        first = false;
        if (std::find(std::begin(kAllowed), std::end(kAllowed), name) == std::end(kAllowed))
            return false;
    }
    return true;
}

// What follows a bookmark's end in its paragraph, as far as plain runs go on.
struct Following {
    enum Kind { Piece, Marker, Dropped };
    Kind kind;
    size_t token;  // the sibling: a run, a kept marker or a proofing mark
    size_t child;  // Piece: the run's child that shows the text
    std::string text;
};

struct FollowingText {
    std::vector<Following> pieces;
    FollowerEnd end = FollowerEnd::Other;  // what stopped the walk
};

// The first characters of the following text from one piece and byte on,
// as a value's record keeps them.
struct Follower {
    std::string text;
    FollowerEnd end;
};

Follower FollowerFrom(const FollowingText& following, size_t piece, size_t at)
{
    Follower follower{"", FollowerEnd::Counted};
    size_t count = 0;
    for (size_t p = piece; p < following.pieces.size(); ++p, at = 0) {
        const std::string& text = following.pieces[p].text;
        while (at < text.size()) {
            if (count == kFollowerCharacters)
                return follower;
            size_t length = 0;
            DecodeUtf8(text, at, length);
            follower.text.append(text, at, length);
            at += length;
            ++count;
        }
    }
    if (count < kFollowerCharacters)
        follower.end = following.end;
    return follower;
}

class BookmarkResyncer {
public:
    BookmarkResyncer(const Scan& scan, const std::vector<Field>& fields, const FieldIndex& index, Outcome& outcome,
                     const WrittenDigests& recorded)
        : scan_(scan),
          fields_(fields),
          index_(index),
          outcome_(outcome),
          recorded_(recorded)
    {
    }

    std::string Run();
    // Completes the records from `first` on with what follows each bookmark.
    void AddFollowers(std::vector<std::pair<std::string, std::string>>& written, size_t first);

private:
    void FindMarks();
    FollowingText FollowingOf(size_t endToken) const;
    void Check(size_t m);
    void CheckSameLevel(size_t m);
    void Record(size_t m, SkipReason reason, const std::string& other);
    void Replace(size_t m, std::vector<Replacement>& replacements);
    bool ReplaceShifted(size_t m, const std::string& name, const std::string& visible, const ValueRecord& record,
                        const std::string& value, std::vector<Replacement>& replacements);
    const std::string* RecordedDigest(const std::string& name) const;
    // Last token of an element (its Close when written open).
    size_t Last(size_t token) const { return scan_.tokens[token].kind == Token::Open ? scan_.match[token] : token; }
    std::string Whole(size_t token) const
    {
        const Token& t = scan_.tokens[token];
        return scan_.text.substr(t.start, scan_.tokens[Last(token)].end - t.start);
    }
    // Last token of the bookmark start element (its Close when written open).
    size_t StartLast(const Mark& mark) const { return Last(mark.startToken); }
    const std::string& FieldName(const Mark& mark) const { return fields_[static_cast<size_t>(mark.fieldIndex)].name; }

    const Scan& scan_;
    const std::vector<Field>& fields_;
    const FieldIndex& index_;
    Outcome& outcome_;
    const WrittenDigests& recorded_;
    std::vector<Mark> marks_;
    std::map<size_t, size_t> markOfToken_;
};

void BookmarkResyncer::FindMarks()
{
    const BookmarkEnds ends(scan_);
    for (size_t i = 0; i < scan_.tokens.size(); ++i) {
        if (!scan_.IsElement(i, "w:bookmarkStart"))
            continue;
        const std::string name = scan_.Attr(i, "w:name");
        std::vector<int> candidates;
        const int r = index_.ForBookmark(name, &candidates);
        if (r == -2) {
            std::string names;
            for (int c : candidates) {
                if (!names.empty())
                    names += " / ";
                names += fields_[static_cast<size_t>(c)].name;
            }
            outcome_.skips.push_back({names, FitsSeveralFields, name});
            continue;
        }
        if (r < 0)
            continue;
        const size_t end = ends.For(i);
        if (end == kNone)
            continue;
        markOfToken_[i] = marks_.size();
        markOfToken_[end] = marks_.size();
        marks_.push_back({i, end, r, false});
    }
}

void BookmarkResyncer::Record(size_t m, SkipReason reason, const std::string& other)
{
    Mark& mark = marks_[m];
    if (mark.skipped)
        return;
    outcome_.skips.push_back({FieldName(mark), reason, other});
    mark.skipped = true;
}

void BookmarkResyncer::CheckSameLevel(size_t m)
{
    std::vector<size_t> others;  // tokens of other field bookmarks, in order
    size_t firstText = kNone;
    size_t lastText = kNone;
    for (size_t c = StartLast(marks_[m]) + 1; c < marks_[m].endToken; c = scan_.After(c)) {
        const Token& t = scan_.tokens[c];
        if (t.kind == Token::Text) {
            if (OnlyBlanks(TokenText(scan_, c)))
                continue;
            Record(m, MoreThanText, "");
            return;
        }
        const auto other = markOfToken_.find(c);
        if (other != markOfToken_.end() && other->second != m) {
            others.push_back(c);
            continue;
        }
        if (scan_.IsElement(c, "w:proofErr") || IsKeptMarker(scan_, c))
            continue;
        if (t.kind == Token::Open && scan_.Name(c) == "w:r" && IsPlainRun(scan_, c)) {
            if (!VisibleText(scan_, c, scan_.match[c]).empty()) {
                firstText = firstText == kNone ? c : firstText;
                lastText = c;
            }
            continue;
        }
        Record(m, MoreThanText, "");
        return;
    }
    // Another field's bookmark that starts where this one's text ends, or
    // ends where it begins, touches it (LibreOffice writes the marks of two
    // touching bookmarks either way round), and so does an empty one before
    // or after all of its text; one that meets this one's text on both sides
    // overlaps it.
    Mark& mark = marks_[m];
    const auto overlaps = [&](size_t o) {
        Record(m, Overlaps, FieldName(marks_[o]));
        Record(o, Overlaps, FieldName(mark));
    };
    for (const size_t c : others) {
        const size_t o = markOfToken_[c];
        Mark& other = marks_[o];
        const bool starts = c == other.startToken;
        const size_t partner = starts ? other.endToken : other.startToken;
        if (partner > mark.startToken && partner < mark.endToken) {
            if (!starts)
                continue;  // met at its start
            // Its text would be in this one's runs: wholly before or after
            // them, it is empty.
            if (firstText != kNone && partner < firstText) {
                mark.lead = mark.lead == kNone ? partner : std::max(mark.lead, partner);
                other.within = m;
            } else if (lastText != kNone && c > lastText) {
                mark.trail = std::min(mark.trail, c);
                other.within = m;
            } else {
                overlaps(o);
            }
        } else if (starts && (lastText == kNone || lastText < c)) {
            mark.trail = std::min(mark.trail, c);
        } else if (!starts && (firstText == kNone || firstText > c)) {
            mark.lead = mark.lead == kNone ? c : std::max(mark.lead, c);
        } else {
            overlaps(o);
        }
    }
    // An empty stretch where one field ends after another starts: the value
    // would have to go inside one of them.
    if (mark.lead != kNone && mark.trail != kNone && mark.lead > mark.trail)
        overlaps(markOfToken_[mark.trail]);
}

void BookmarkResyncer::Check(size_t m)
{
    const Mark& mark = marks_[m];
    outcome_.met.insert(FieldName(mark));
    if (scan_.parent[mark.startToken] == scan_.parent[mark.endToken]) {
        CheckSameLevel(m);
        return;
    }
    bool paragraph = false;
    for (size_t c = mark.startToken + 1; c < mark.endToken; ++c) {
        const Token& t = scan_.tokens[c];
        if (t.kind == Token::Text || t.kind == Token::Other)
            continue;
        const std::string_view name = scan_.Name(c);
        if (name == "w:tc" || name == "w:tr" || name == "w:tbl") {
            Record(m, SpansTableCells, "");
            return;
        }
        if (name == "w:p")
            paragraph = true;
    }
    Record(m, paragraph ? SpansParagraphs : MoreThanText, "");
}

// The digest recorded for the bookmark, or for the one LibreOffice copied it from.
const std::string* BookmarkResyncer::RecordedDigest(const std::string& name) const
{
    auto it = recorded_.find(name);
    if (it == recorded_.end())
        it = recorded_.find(WithoutCopySuffixes(name));
    return it == recorded_.end() ? nullptr : &it->second;
}

FollowingText BookmarkResyncer::FollowingOf(size_t endToken) const
{
    FollowingText following;
    const size_t parent = scan_.parent[endToken];
    if (parent == kNone)
        return following;
    std::vector<Following>& pieces = following.pieces;
    size_t c = scan_.After(endToken);
    for (; c < scan_.match[parent]; c = scan_.After(c)) {
        const Token& t = scan_.tokens[c];
        if (t.kind == Token::Text) {
            if (OnlyBlanks(TokenText(scan_, c)))
                continue;
            break;
        }
        if (markOfToken_.count(c)) {
            following.end = FollowerEnd::FieldBookmark;
            return following;
        }
        if (scan_.IsElement(c, "w:proofErr")) {
            pieces.push_back({Following::Dropped, c, kNone, ""});
            continue;
        }
        if (IsKeptMarker(scan_, c)) {
            pieces.push_back({Following::Marker, c, kNone, ""});
            continue;
        }
        if (t.kind != Token::Open || scan_.Name(c) != "w:r" || !IsPlainRun(scan_, c))
            break;
        for (size_t k = c + 1; k < scan_.match[c]; k = scan_.After(k)) {
            if (scan_.tokens[k].kind == Token::Text || scan_.IsElement(k, "w:rPr"))
                continue;
            pieces.push_back({Following::Piece, c, k, VisibleText(scan_, k, k)});
        }
    }
    following.end = c == scan_.match[parent] ? FollowerEnd::Enclosing : FollowerEnd::Other;
    return following;
}

// LibreOffice moves a bookmark's end into its value, a character per save,
// and leaves the rest of the value right after the end: the bookmark still
// holds a start of the value, and that start with the characters that follow
// at once has the recorded digest, and what comes after those is what
// followed the value when it was written. Then the whole value is replaced
// and the end put back after it. True when that is so, whether or not the
// value changed. An emptied bookmark is never this shape: text after it is
// the user's (retyped, or the letter's own), however it begins. Nor is one
// that ends where the user typed more than the missing rest.
bool BookmarkResyncer::ReplaceShifted(size_t m, const std::string& name, const std::string& visible,
                                      const ValueRecord& record, const std::string& value,
                                      std::vector<Replacement>& replacements)
{
    const Mark& mark = marks_[m];
    const size_t parent = scan_.parent[mark.endToken];
    // Touching another field, the text after the end may be that field's.
    if (parent == kNone || visible.empty() || mark.lead != kNone || mark.trail != kNone)
        return false;
    // With the value's length recorded, exactly the characters it lacks are
    // taken; otherwise the digest is tried after each one.
    size_t missing = kNone;
    if (record.hasLength) {
        const size_t held = CharacterCount(visible);
        if (held >= record.characters)
            return false;
        missing = record.characters - held;
    }
    const FollowingText walked = FollowingOf(mark.endToken);
    const std::vector<Following>& following = walked.pieces;
    ValueDigest sum;
    sum.Add(visible);
    std::string continued = visible;
    size_t cut = kNone;
    size_t cutAt = 0;
    size_t taken = 0;
    for (size_t f = 0; f < following.size() && cut == kNone && taken != missing; ++f) {
        const std::string& text = following[f].text;
        for (size_t at = 0; at < text.size();) {
            size_t length = 0;
            DecodeUtf8(text, at, length);
            sum.Add(std::string_view(text).substr(at, length));
            continued.append(text, at, length);
            at += length;
            ++taken;
            if ((missing == kNone || taken == missing) && sum.Hex() == record.digest) {
                cut = f;
                cutAt = at;
                break;
            }
            if (taken == missing)
                break;
        }
    }
    if (cut == kNone)
        return false;
    const Follower next = FollowerFrom(walked, cut, cutAt);
    if (record.follower.empty()) {
        // Earlier records keep nothing of what followed the value: the rest
        // is taken only where it ends the paragraph, so that nothing typed
        // after it can be glued to the new value.
        if (!next.text.empty() || next.end != FollowerEnd::Enclosing || scan_.Name(parent) != "w:p")
            return false;
    } else if (FollowerDigest(next.text, next.end) != record.follower) {
        return false;
    }
    if (continued == value)
        return true;

    // The new run: as a re-sync writes it, after the kept start markers of
    // the stretch and before its end markers; then the bookmark's end, the
    // markers passed over and what is left of the run the value ended in.
    std::string before;
    std::string after;
    size_t firstRun = kNone;
    for (size_t c = StartLast(mark) + 1; c < mark.endToken; c = scan_.After(c)) {
        if (IsKeptMarker(scan_, c))
            (IsEndMarker(scan_.Name(c)) ? after : before) += Whole(c);
        else if (firstRun == kNone && scan_.tokens[c].kind == Token::Open && scan_.Name(c) == "w:r")
            firstRun = c;
    }
    if (firstRun == kNone)
        return false;
    const Following& last = following[cut];
    std::string text = before + std::string(TokenText(scan_, firstRun)) + RunProperties(scan_, firstRun) +
                       ValueContent(value) + "</w:r>" + after + Whole(mark.endToken);
    for (size_t f = 0; f < cut; ++f)
        if (following[f].kind == Following::Marker)
            text += Whole(following[f].token);
    const size_t run = last.token;
    const size_t childEnd =
        scan_.tokens[scan_.tokens[last.child].kind == Token::Open ? scan_.match[last.child] : last.child].end;
    const std::string rest = scan_.text.substr(childEnd, scan_.tokens[scan_.match[run]].start - childEnd);
    const std::string left = cutAt < last.text.size() ? TextElement(TextEscape(last.text.substr(cutAt))) : "";
    if (!left.empty() || !OnlyBlanks(rest))
        text += std::string(TokenText(scan_, run)) + RunProperties(scan_, run) + left + rest + "</w:r>";
    replacements.push_back(
        {scan_.tokens[StartLast(mark)].end, scan_.tokens[scan_.match[run]].end, std::move(text), mark.fieldIndex});
    outcome_.written.emplace_back(name, RecordOf(value));
    return true;
}

void BookmarkResyncer::Replace(size_t m, std::vector<Replacement>& replacements)
{
    const Mark& mark = marks_[m];
    const std::string value = NormalizedValue(fields_[static_cast<size_t>(mark.fieldIndex)].value);
    // Marks of touching bookmarks stay where they are, outside the stretch replaced.
    const size_t first = (mark.lead != kNone ? Last(mark.lead) : StartLast(mark)) + 1;
    const size_t stop = mark.trail != kNone ? mark.trail : mark.endToken;
    const std::string visible = VisibleText(scan_, first, stop - 1);
    const std::string name = scan_.Attr(mark.startToken, "w:name");
    // A bookmark whose text is not what was written there: its end moved,
    // or someone edited it, and then it is left as it is.
    if (const std::string* recorded = RecordedDigest(name); recorded != nullptr) {
        const ValueRecord record = ReadRecord(*recorded);
        if (DigestOf(visible) != record.digest) {
            if (ReplaceShifted(m, name, visible, record, value, replacements))
                return;
            if (visible != value) {
                Record(m, ChangedSinceWritten, "");
                return;
            }
        }
    }
    if (visible == value) {
        outcome_.written.emplace_back(name, RecordOf(value));
        return;
    }
    // A value written here would lie inside the other field's bookmark.
    if (mark.within != kNone) {
        Record(m, Overlaps, FieldName(marks_[mark.within]));
        return;
    }
    std::string before;
    std::string after;
    std::string runStart;
    std::string props;
    bool haveRun = false;
    for (size_t c = first; c < stop; c = scan_.After(c)) {
        const Token& t = scan_.tokens[c];
        if (IsKeptMarker(scan_, c)) {
            const size_t last = t.kind == Token::Open ? scan_.match[c] : c;
            const std::string_view whole =
                std::string_view(scan_.text).substr(t.start, scan_.tokens[last].end - t.start);
            (IsEndMarker(scan_.Name(c)) ? after : before).append(whole);
        } else if (!haveRun && t.kind == Token::Open && scan_.Name(c) == "w:r") {
            haveRun = true;
            runStart = std::string(TokenText(scan_, c));
            props = RunProperties(scan_, c);
        }
    }
    if (!haveRun) {
        static const std::string_view kPassedOver[] = {"w:ins",      "w:sdt",       "w:sdtContent", "w:moveTo",
                                                       "w:smartTag", "w:hyperlink", "w:customXml",  "w:fldSimple"};
        runStart = "<w:r>";
        size_t p = scan_.parent[mark.startToken];
        while (p != kNone &&
               std::find(std::begin(kPassedOver), std::end(kPassedOver), scan_.Name(p)) != std::end(kPassedOver))
            p = scan_.parent[p];
        if (p == kNone || scan_.Name(p) != "w:p") {
            Record(m, EmptyBetweenParagraphs, "");
            return;
        }
        size_t lastRun = kNone;
        for (size_t c = p + 1; c < mark.startToken; c = scan_.After(c)) {
            if (scan_.tokens[c].kind == Token::Open && scan_.Name(c) == "w:r")
                lastRun = c;
        }
        if (lastRun != kNone)
            props = RunProperties(scan_, lastRun);
    }
    std::string text = before + runStart + props + ValueContent(value) + "</w:r>" + after;
    replacements.push_back({scan_.tokens[first - 1].end, scan_.tokens[stop].start, std::move(text), mark.fieldIndex});
    outcome_.written.emplace_back(name, RecordOf(value));
}

std::string BookmarkResyncer::Run()
{
    FindMarks();
    for (size_t m = 0; m < marks_.size(); ++m)
        Check(m);
    std::vector<Replacement> replacements;
    for (size_t m = 0; m < marks_.size(); ++m) {
        if (!marks_[m].skipped)
            Replace(m, replacements);
    }
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.from < b.from; });
    std::string out;
    out.reserve(scan_.text.size() + 256);
    size_t copied = 0;
    for (const Replacement& r : replacements) {
        // Checked marks never overlap; a replacement that would is dropped.
        if (r.from < copied)
            continue;
        out.append(scan_.text, copied, r.from - copied);
        out += r.newText;
        copied = r.to;
        outcome_.changed.insert(fields_[static_cast<size_t>(r.fieldIndex)].name);
    }
    out.append(scan_.text, copied, std::string::npos);
    return out;
}

void BookmarkResyncer::AddFollowers(std::vector<std::pair<std::string, std::string>>& written, size_t first)
{
    FindMarks();
    // Marks by name, in order: a name written twice takes them in turn.
    std::map<std::string, std::vector<size_t>> byName;
    for (size_t m = marks_.size(); m-- > 0;)
        byName[scan_.Attr(marks_[m].startToken, "w:name")].push_back(m);
    for (size_t w = first; w < written.size(); ++w) {
        const auto it = byName.find(written[w].first);
        if (it == byName.end() || it->second.empty())
            continue;
        const Follower follower = FollowerFrom(FollowingOf(marks_[it->second.back()].endToken), 0, 0);
        it->second.pop_back();
        written[w].second += ' ' + FollowerDigest(follower.text, follower.end);
    }
}

}  // namespace

void AddFollowers(const std::string& text, const std::vector<Field>& fields, const FieldIndex& index, Outcome& outcome,
                  size_t first)
{
    if (outcome.written.size() <= first)
        return;
    const Scan scan(text, true);
    if (!scan.ok)
        return;
    Outcome found;  // what FindMarks says of the bookmarks is said by the edit
    BookmarkResyncer(scan, fields, index, found, {}).AddFollowers(outcome.written, first);
}

std::string Resync(const std::string& xml, const std::vector<Field>& fields, int& counter, Outcome& outcome,
                   const WrittenDigests& recorded)
{
    const FieldIndex index(fields);
    const size_t firstWritten = outcome.written.size();
    std::string text = HealSplitPlaceholders(xml, index, outcome);
    {
        const Scan scan(text, true);
        if (scan.ok) {
            std::string synced = BookmarkResyncer(scan, fields, index, outcome, recorded).Run();
            text = std::move(synced);
        }
    }
    text = FillPlaceholders(text, fields, index, counter, outcome, true);
    CollectUnfilled(text, outcome);
    AddFollowers(text, fields, index, outcome, firstWritten);
    if (text != xml)
        ++outcome.changedParts;
    return text;
}

bool HasFieldBookmark(const std::vector<std::string>& names, const std::vector<Field>& fields)
{
    if (names.empty() || fields.empty())
        return false;
    const FieldIndex index(fields);
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return index.ForBookmark(name, nullptr) != -1; });
}

std::string BookmarkText(const std::string& xml, const std::string& fieldName)
{
    const Scan scan(xml, true);
    if (!scan.ok)
        return "";
    const std::vector<Field> one{{fieldName, ""}};
    const FieldIndex index(one);
    // Starts and ends are paired in one pass, so many starts without an end
    // cost no more than the ends they are looked up among.
    const BookmarkEnds ends(scan);
    for (size_t i = 0; i < scan.tokens.size(); ++i) {
        if (!scan.IsElement(i, "w:bookmarkStart") || index.ForBookmark(scan.Attr(i, "w:name"), nullptr) != 0)
            continue;
        const size_t end = ends.For(i);
        if (end != kNone)
            return VisibleText(scan, i + 1, end - 1);
    }
    return "";
}

std::vector<std::string> BookmarkNames(const std::string& xml)
{
    const Scan scan(xml, false);
    std::vector<std::string> names;
    for (size_t i = 0; i < scan.tokens.size(); ++i) {
        if (scan.IsElement(i, "w:bookmarkStart"))
            names.push_back(scan.Attr(i, "w:name"));
    }
    return names;
}

std::string Describe(const Skip& skip)
{
    switch (skip.reason) {
    case SpansParagraphs:
        return skip.fieldName + ": the bookmark spans several paragraphs";
    case SpansTableCells:
        return skip.fieldName + ": the bookmark spans several table cells";
    case Overlaps:
        return skip.fieldName + ": the bookmark overlaps the one of " + skip.other +
               (skip.earlierVersion ? " (a document made before 1.2.0.0)" : "");
    case EmptyBetweenParagraphs:
        return skip.fieldName + ": the bookmark is empty and lies between paragraphs, where the value can't go";
    case FitsSeveralFields:
        return skip.fieldName + ": the bookmark " + skip.other + " fits more than one of these Excel fields";
    case ChangedSinceWritten:
        return skip.fieldName + ": the bookmark's text was changed since Pavox wrote it";
    case MoreThanText:
    default:
        return skip.fieldName +
               ": the bookmark holds more than text (a picture, field, link, content control or tracked change)";
    }
}

int UnchangedFields(const Outcome& outcome)
{
    int count = 0;
    for (const std::string& name : outcome.met) {
        if (outcome.changed.count(name))
            continue;
        const bool skipped =
            std::any_of(outcome.skips.begin(), outcome.skips.end(), [&](const Skip& s) { return s.fieldName == name; });
        if (!skipped)
            ++count;
    }
    return count;
}

}  // namespace Pvx::DocxXml
