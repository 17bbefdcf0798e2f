# Usage: mp4-export-settings.py SETTINGS_FILE EXPORT_FOLDER
# Writes the program's settings file so that a recording exports as MP4 (H.264, medium quality,
# at the recording's size, with its sound) into EXPORT_FOLDER. The export settings are a data
# setting: base64 of their JSON.
import base64
import json
import sys

settings_file, export_folder = sys.argv[1:3]
export = {"quality": "Medium", "speed": "Fast", "codec": "H.264", "resolution": "Original", "removeAudio": False,
          "container": "MP4"}
with open(settings_file, "w") as out:
    json.dump({"exportDirectoryPath": export_folder,
               "recordingExportDefaultSettings": {"$data": base64.b64encode(json.dumps(export).encode()).decode()}},
              out)
