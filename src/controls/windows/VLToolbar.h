#pragma once

#include <QImage>
#include <QLatin1String>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QToolBar>
#include <functional>
#include <memory>

namespace hrl {

class VLToolbar;

// One item of a toolbar: an identifier, its labels, image and view, and what it does.
class VLToolbarItem {
public:
    explicit VLToolbarItem(const QString& identifier) : m_identifier(identifier) {}
    ~VLToolbarItem();

    const QString& itemIdentifier() const { return m_identifier; }
    QString label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }
    QString paletteLabel() const { return m_paletteLabel; }
    void setPaletteLabel(const QString& label) { m_paletteLabel = label; }
    const QImage& image() const { return m_image; }
    // Given to the view too when it is an image view.
    void setImage(const QImage& image);
    QWidget* view() const { return m_view; }
    // The item owns the view until the toolbar shows it.
    void setView(QWidget* view);
    QSize minSize() const { return m_minSize; }
    void setMinSize(QSize s) { m_minSize = s; }
    QSize maxSize() const { return m_maxSize; }
    void setMaxSize(QSize s) { m_maxSize = s; }
    // Sent by the item's view when it is an image view.
    void setAction(std::function<void()> action);
    void sendAction() const;

private:
    QString m_identifier, m_label, m_paletteLabel;
    QImage m_image;
    QPointer<QWidget> m_view;
    QSize m_minSize, m_maxSize;
    std::function<void()> m_action;
};

// What a toolbar asks of its delegate.
class VLToolbarDelegate {
public:
    virtual ~VLToolbarDelegate() = default;
    // A new item for the identifier (the toolbar takes it), or nullptr.
    virtual std::unique_ptr<VLToolbarItem> toolbarItemForItemIdentifier(VLToolbar& toolbar,
                                                                        const QString& identifier,
                                                                        bool willBeInserted) = 0;
    virtual QStringList toolbarDefaultItemIdentifiers(VLToolbar& toolbar) = 0;
    virtual QStringList toolbarAllowedItemIdentifiers(VLToolbar& toolbar) = 0;
    virtual QStringList toolbarSelectableItemIdentifiers(VLToolbar&) { return {}; }
};

// A window toolbar built from its delegate's items, with a selected item, that tells when
// it is shown or hidden.
class VLToolbar : public QToolBar {
    Q_OBJECT
public:
    static constexpr QLatin1String kShowNotification{"VLToolbarWindowShowToolbarNotification"};
    static constexpr QLatin1String kHideNotification{"VLToolbarWindowHideToolbarNotification"};
    static constexpr QLatin1String kFlexibleSpaceItemIdentifier{"NSToolbarFlexibleSpaceItem"};

    enum class DisplayMode { Default = 0, IconAndLabel = 1, IconOnly = 2, LabelOnly = 3 };

    explicit VLToolbar(const QString& identifier, QWidget* parent = nullptr);
    ~VLToolbar() override;

    const QString& identifier() const { return m_identifier; }
    DisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(DisplayMode mode);
    VLToolbarDelegate* delegate() const { return m_delegate; }
    // Asks the new delegate for the default items and shows them.
    void setDelegate(VLToolbarDelegate* delegate);
    bool allowsUserCustomization() const { return m_allowsUserCustomization; }
    void setAllowsUserCustomization(bool allows) { m_allowsUserCustomization = allows; }
    bool autosavesConfiguration() const { return m_autosaves; }
    void setAutosavesConfiguration(bool autosaves) { m_autosaves = autosaves; }

    QString selectedItemIdentifier() const { return m_selected; }
    void setSelectedItemIdentifier(const QString& identifier);

    QStringList itemIdentifiers() const;
    VLToolbarItem* itemWithIdentifier(const QString& identifier) const;

    // Shows or hides the toolbar and posts the matching notification when that changed it.
    void setVisible(bool visible) override;

private:
    struct Entry;
    void rebuild();
    void refreshSelection();

    QString m_identifier;
    DisplayMode m_displayMode = DisplayMode::Default;
    VLToolbarDelegate* m_delegate = nullptr;
    bool m_allowsUserCustomization = false;
    bool m_autosaves = false;
    QString m_selected;
    QStringList m_selectable;
    std::vector<std::unique_ptr<Entry>> m_entries;
};

} // namespace hrl
