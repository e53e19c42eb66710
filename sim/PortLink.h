#pragma once

#include <QString>

class ComPortMap;

// The symbolic link that names the simulator's device for the tool: comN in the serial layer's override
// directory, or any path. The link is removed when this object goes, unless someone has replaced it.
class PortLink {
public:
    PortLink() = default;
    ~PortLink();
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;

    // Creates linkPath -> target. A link left behind by a simulator that died (its device is gone) is
    // replaced; anything else at linkPath is an error.
    bool create(const QString& linkPath, const QString& target, QString* error);
    // Links COM n for the first n from `from` that has neither a live link nor a device of its own;
    // returns n, or 0 when none is free.
    int createFirstFree(const ComPortMap& map, int from, const QString& target, QString* error);

    void remove();
    const QString& path() const { return m_path; }

private:
    QString m_path;
    QString m_target;
};
