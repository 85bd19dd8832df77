"""Another CalDAV client for the sync tests, on python3-caldav.

    other_client.py CALENDAR_URL USER PASSWORD put      < calendar   (creates or replaces)
    other_client.py CALENDAR_URL USER PASSWORD get UID  > calendar
    other_client.py CALENDAR_URL USER PASSWORD set UID NAME VALUE     (one property, else kept)
    other_client.py CALENDAR_URL USER PASSWORD delete UID
    other_client.py CALENDAR_URL USER PASSWORD uids                   (one UID a line)
"""
import sys

import caldav


def main():
    url, user, password, command = sys.argv[1:5]
    args = sys.argv[5:]
    client = caldav.DAVClient(url=url, username=user or None, password=password or None)
    calendar = caldav.Calendar(client=client, url=url)
    if command == "put":
        calendar.save_todo(sys.stdin.read())
    elif command == "get":
        sys.stdout.write(calendar.todo_by_uid(args[0]).data)
    elif command == "set":
        todo = calendar.todo_by_uid(args[0])
        component = todo.icalendar_instance.walk("VTODO")[0]
        name, value = args[1], args[2]
        if name in component:
            del component[name]
        component.add(name, value)
        todo.save()
    elif command == "delete":
        calendar.todo_by_uid(args[0]).delete()
    elif command == "uids":
        for todo in calendar.todos(include_completed=True):
            print(todo.icalendar_instance.walk("VTODO")[0]["UID"])
    else:
        sys.exit("unknown command " + command)


main()
