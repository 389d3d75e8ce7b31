function build_mex (output_folder)
%BUILD_MEX Build every tripack module with the host's mex command.
%   BUILD_MEX builds every module listed in modules.txt (tripack,
%   triunpack, tripack32, tripack64, triunpack32 and triunpack64) as a MEX
%   file into the folder mex-build beside this file, each with its help
%   file, in MATLAB or in GNU Octave, and copies the index helpers
%   (trisub2ind, triind2sub) beside them. BUILD_MEX(FOLDER) builds them into
%   FOLDER instead. Add the folder to the path to use the modules. A failed
%   build raises the error build_mex:failed; nothing fails quietly.
%
%   Example:
%       build_mex ();
%       addpath (fullfile (pwd, 'mex-build'));
%       v = tripack64 (eye (3));
%
%   See also MEX, TRIPACK32, TRIUNPACK32.

  root = fileparts (mfilename ('fullpath'));
  if (nargin < 1)
    output_folder = fullfile (root, 'mex-build');
  end
  if (~exist (output_folder, 'dir'))
    mkdir (output_folder);
  end

  includes = {['-I' fullfile(root, 'common')], ['-I' fullfile(root, 'pack')], ...
              ['-I' fullfile(root, 'unpack')]};
  entries = module_entries (fullfile (root, 'modules.txt'));
  for k = 1:numel (entries)
    [folder, name] = fileparts (entries{k});
    source = fullfile (root, folder, [name '.cpp']);
    build_one (name, source, includes, output_folder);
    copyfile (fullfile (root, folder, [name '.m']), output_folder);
  end
  helpers = dir (fullfile (root, 'index', '*.m'));
  for k = 1:numel (helpers)
    copyfile (fullfile (root, 'index', helpers(k).name), output_folder);
  end
end

function entries = module_entries (list_file)
  % One FOLDER/NAME a line; lines that start with # are comments.
  lines = strsplit (fileread (list_file), sprintf ('\n'));
  lines = strtrim (lines);
  entries = lines(~cellfun (@isempty, lines) & ~strncmp (lines, '#', 1));
end

function build_one (name, source, includes, output_folder)
  if (exist ('OCTAVE_VERSION', 'builtin'))
    % Octave's mex returns a status when asked for one instead of raising.
    previous = getenv ('CXXFLAGS');
    setenv ('CXXFLAGS', [strtrim(mkoctfile ('-p', 'CXXFLAGS')) ' -std=c++17']);
    restore = onCleanup (@() setenv ('CXXFLAGS', previous));
    output = fullfile (output_folder, [name '.' mexext()]);
    [~, status] = mkoctfile ('--mex', includes{:}, '-o', output, source);
    if (status ~= 0)
      error ('build_mex:failed', ...
             'expected %s to build from %s, but the compiler failed (status %d).', ...
             name, source, status);
    end
  else
    % MATLAB (untested here): the separate-complex API, C++17.
    if (ispc ())
      language = 'COMPFLAGS=$COMPFLAGS /std:c++17';
    else
      language = 'CXXFLAGS=$CXXFLAGS -std=c++17';
    end
    try
      mex ('-R2017b', includes{:}, language, '-outdir', output_folder, '-output', name, source);
    catch failure
      error ('build_mex:failed', 'expected %s to build from %s, but mex failed: %s', ...
             name, source, failure.message);
    end
  end
end
