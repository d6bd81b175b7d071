#include "shared/RegKeyReader.h"

#include "shared/RegUnit.h"

namespace RegUnit {

namespace {

// Up to this many subkeys, listing their names costs no more than asking for the few subkeys a
// scan looks for one by one.
constexpr DWORD ListedSubKeys = 3;

bool Missing(LONG status) { return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND; }

// Registry names compare without regard to case, as the system upper-cases them.
bool SameName(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

}  // namespace

KeyReader::KeyReader(HKEY root, std::wstring keyPath) : root_(root), path_(std::move(keyPath)) {}

KeyReader::KeyReader(const KeyReader& parent, const std::wstring& subKey)
    : parent_(&parent), root_(parent.root_), path_(parent.SubPath(subKey)), subKey_(subKey) {}

std::wstring KeyReader::SubPath(const std::wstring& subKey) const {
    return subKey.empty() ? path_ : path_ + L"\\" + subKey;
}

bool KeyReader::OpensFromHere(const std::wstring& subKey) const {
    // A path that starts or ends with a backslash or holds two in a row is read differently
    // from a key than from the root.
    if (subKey.empty()) return true;
    return subKey.front() != L'\\' && subKey.back() != L'\\' && subKey.find(L"\\\\") == std::wstring::npos;
}

void KeyReader::Open() const {
    if (state_ != State::Unopened) return;
    HKEY opened = nullptr;
    LONG status;
    if (parent_) parent_->Open();
    if (parent_ && parent_->state_ == State::Missing) {
        status = ERROR_FILE_NOT_FOUND;
    } else if (parent_ && parent_->state_ == State::Open && parent_->OpensFromHere(subKey_)) {
        if (parent_->MayHaveSubKey(subKey_)) {
            status = OpenKeyReadOnly(parent_->key_.Get(), subKey_, opened);
            parent_->NoteOpen(subKey_, status);
        } else {
            status = ERROR_FILE_NOT_FOUND;
        }
    } else {
        status = OpenKeyReadOnly(root_, NormalizeKeyPath(path_), opened);
    }
    if (status == ERROR_SUCCESS) {
        key_.Attach(opened);
        state_ = State::Open;
    } else {
        state_ = Missing(status) ? State::Missing : State::Unreadable;
    }
}

bool KeyReader::ReadInfo() const {
    if (infoRead_) return infoValid_;
    infoRead_ = true;
    infoValid_ = ::RegQueryInfoKeyW(key_.Get(), nullptr, nullptr, nullptr, &subKeyCount_, nullptr, nullptr,
                                    &valueCount_, &longestValueName_, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    return infoValid_;
}

bool KeyReader::MayHaveSubKey(const std::wstring& subKey) const {
    if (subKey.empty() || state_ != State::Open || !ReadInfo()) return true;
    if (subKeyCount_ == 0) return false;
    if (subKeyCount_ > ListedSubKeys) return true;
    const std::wstring first = subKey.substr(0, subKey.find(L'\\'));
    if (!namesRead_ && subKeyCount_ == 1) {
        // Of a key's only subkey, opening the one asked for tells as much as listing it would
        // (NoteOpen keeps what it told); a second name is looked up in the list.
        for (const auto& name : absentSubKeys_)
            if (SameName(name, first)) return false;
        if (absentSubKeys_.empty()) return true;
    }
    if (!namesRead_) {
        namesRead_ = true;
        namesValid_ = true;
        wchar_t name[256];  // a key name has at most 255 characters
        for (DWORD i = 0; i < subKeyCount_ && namesValid_; ++i) {
            DWORD length = 256;
            namesValid_ = ::RegEnumKeyExW(key_.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) ==
                          ERROR_SUCCESS;
            if (namesValid_) subKeyNames_.emplace_back(name, length);
        }
    }
    if (!namesValid_) return true;
    for (const auto& name : subKeyNames_)
        if (SameName(name, first)) return true;
    return false;
}

void KeyReader::NoteOpen(const std::wstring& subKey, LONG status) const {
    // An empty path opens the key itself and tells nothing of its subkeys.
    if (subKey.empty() || namesRead_ || !infoRead_ || !infoValid_ || subKeyCount_ != 1) return;
    const size_t slash = subKey.find(L'\\');
    if (status == ERROR_SUCCESS) {
        // The key's only subkey is the first name of the path that opened.
        subKeyNames_.assign(1, subKey.substr(0, slash));
        namesRead_ = namesValid_ = true;
    } else if (Missing(status) && slash == std::wstring::npos) {
        absentSubKeys_.push_back(subKey);
    }
}

bool KeyReader::MayHaveValue(const std::wstring& name) const {
    if (state_ != State::Open || !ReadInfo()) return true;
    return valueCount_ > 0 && name.size() <= longestValueName_;
}

int KeyReader::GetKeyNames(base::StringList& list) const {
    list.Clear();
    Open();
    return state_ == State::Open ? EnumNames(key_.Get(), false, list) : 0;
}

int KeyReader::GetValueNames(base::StringList& list) const {
    list.Clear();
    Open();
    return state_ == State::Open ? EnumNames(key_.Get(), true, list) : 0;
}

bool KeyReader::HasSubKeys() const {
    Open();
    return state_ == State::Open && ReadInfo() && subKeyCount_ > 0;
}

int KeyReader::ValueCount() const {
    Open();
    return state_ == State::Open && ReadInfo() ? static_cast<int>(valueCount_) : -1;
}

std::wstring KeyReader::ReadString(const std::wstring& subKey, const std::wstring& name) const {
    Open();
    if (state_ == State::Missing) return std::wstring();
    if (state_ != State::Open || !OpensFromHere(subKey)) return RegReadString(root_, SubPath(subKey), name);
    if (subKey.empty()) return MayHaveValue(name) ? ReadStringOf(key_.Get(), name) : std::wstring();
    if (!MayHaveSubKey(subKey)) return std::wstring();
    HKEY opened = nullptr;
    const LONG status = OpenKeyReadOnly(key_.Get(), subKey, opened);
    NoteOpen(subKey, status);
    if (status != ERROR_SUCCESS) return std::wstring();
    base::UniqueKey below(opened);
    return ReadStringOf(below.Get(), name);
}

std::optional<std::wstring> KeyReader::ReadStringIfKeyExists(const std::wstring& subKey,
                                                              const std::wstring& name) const {
    Open();
    if (state_ == State::Missing) return std::nullopt;
    if (state_ == State::Open && OpensFromHere(subKey)) {
        if (!MayHaveSubKey(subKey)) return std::nullopt;
        // Read rights include the rights RegKeyExists asks for, and are the first the read tries.
        base::UniqueKey below;
        const LONG status = ::RegOpenKeyExW(key_.Get(), subKey.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, below.Receive());
        NoteOpen(subKey, status);
        if (status == ERROR_SUCCESS) return ReadStringOf(below.Get(), name);
        if (Missing(status)) return std::nullopt;
    }
    if (!KeyExists(subKey)) return std::nullopt;
    return ReadString(subKey, name);
}

int64_t KeyReader::ReadInteger(const std::wstring& name) const {
    Open();
    if (state_ == State::Missing) return 0;
    if (state_ != State::Open) return RegReadInteger(root_, path_, name);
    int32_t value = 0;
    return MayHaveValue(name) && ReadDwordOf(key_.Get(), name, value) ? value : 0;
}

bool KeyReader::OpensWith(const std::wstring& subKey, REGSAM access,
                          bool (*routine)(HKEY, const std::wstring&)) const {
    Open();
    if (state_ == State::Missing) return false;
    if (state_ != State::Open || !OpensFromHere(subKey)) return routine(root_, SubPath(subKey));
    if (!MayHaveSubKey(subKey)) return false;
    base::UniqueKey below;
    const LONG status = ::RegOpenKeyExW(key_.Get(), subKey.c_str(), 0, access, below.Receive());
    NoteOpen(subKey, status);
    return status == ERROR_SUCCESS;
}

bool KeyReader::KeyExists(const std::wstring& subKey) const {
    return OpensWith(subKey, KeyExistsAccess, RegKeyExists);
}

bool KeyReader::KeyWritable(const std::wstring& subKey) const {
    return root_ == HKEY_CURRENT_USER || OpensWith(subKey, RegAccessMask, RegKeyWritable);
}

}  // namespace RegUnit
