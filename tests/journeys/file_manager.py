"""The desktop's file manager, as far as Ombrivel uses one: it owns
org.freedesktop.FileManager1 on the session bus and writes each item it is asked
to show as a line of the file named on the command line. Without one, a desktop
falls back to xdg-open, which on a bare test machine starts a web browser."""

import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems"><arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startupId" direction="in"/></method>
    <method name="ShowFolders"><arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startupId" direction="in"/></method>
  </interface>
</node>
"""


def main():
    record = sys.argv[1]
    loop = GLib.MainLoop()
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)

    def on_call(connection, sender, path, interface, method, parameters, invocation):
        uris, _ = parameters.unpack()
        with open(record, "a") as out:
            for uri in uris:
                out.write(f"{method} {uri}\n")
        invocation.return_value(None)

    def on_bus(connection, name):
        connection.register_object("/org/freedesktop/FileManager1", node.interfaces[0], on_call, None, None)

    def on_name(connection, name):
        # Ready: the journey waits for this line before it starts Ombrivel.
        print("ready", flush=True)

    Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.FileManager1", Gio.BusNameOwnerFlags.NONE, on_bus,
                     on_name, lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
